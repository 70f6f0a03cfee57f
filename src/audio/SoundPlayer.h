#pragma once

#include "phone/PhoneSounds.h"

#include <QString>

#include <map>
#include <memory>

class QSoundEffect;

// The ring and key sounds on the desktop's sound server. Files are named by their bare names and
// found in one folder. One sound plays at a time: a new one stops the one before. Nothing ever
// waits for a sound to finish (without a sound server a sound never reports that it finished).
class SoundPlayer : public PhoneSounds
{
public:
    explicit SoundPlayer(QString soundFolder);
    ~SoundPlayer() override;

    void playLooped(const QString& fileName) override;
    void playOnce(const QString& fileName) override;
    void stop() override;

private:
    void play(const QString& fileName, int loops);
    // Loaded once and kept: a key press then sounds at once. Null when there is no such file.
    QSoundEffect* effectFor(const QString& fileName);

    QString m_folder;
    std::map<QString, std::unique_ptr<QSoundEffect>> m_effects;
    QSoundEffect* m_playing = nullptr;
};
