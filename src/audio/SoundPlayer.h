#pragma once

#include "phone/PhoneSounds.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>

class QAudioDevice;
class QMediaDevices;
class QSoundEffect;

// The ring and key sounds on the desktop's sound server. Every sound in the folder is loaded when
// the player is made, so the first ring and the first key sound at once. Files are named by their
// bare names. One sound plays at a time: a new one stops the one before. Sounds go to the desktop's
// current default output: when the user switches it (a headset plugged in), the next sound, and a
// ring that is playing, go there. Nothing ever waits for a sound to finish (without a sound server a
// sound never reports that it finished).
class SoundPlayer : public PhoneSounds
{
public:
    explicit SoundPlayer(QString soundFolder);
    ~SoundPlayer() override;

    void playLooped(const QString& fileName) override;
    void playOnce(const QString& fileName) override;
    void stop() override;

    // The sound is loaded and starts as soon as it is asked for.
    bool isLoaded(const QString& fileName) const;

private:
    void play(const QString& fileName, int loops);
    // Makes the sounds again on the default output when that is no longer the one they play on.
    void followDefaultOutput();
    void loadAll(const QAudioDevice& output);

    QString m_folder;
    std::unique_ptr<QMediaDevices> m_devices;
    // The output the sounds are made for, by its id: Qt Multimedia stays out of this header, so its
    // users do not compile against it (and Qt GUI, which it brings).
    QByteArray m_outputId;
    std::map<QString, std::unique_ptr<QSoundEffect>> m_effects;
    QSoundEffect* m_playing = nullptr;
    QString m_playingName;
    int m_playingLoops = 0;
};
