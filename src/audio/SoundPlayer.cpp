#include "audio/SoundPlayer.h"

#include <QDir>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

SoundPlayer::SoundPlayer(QString soundFolder) : m_folder(std::move(soundFolder)) {}

SoundPlayer::~SoundPlayer() = default;

void SoundPlayer::playLooped(const QString& fileName)
{
    play(fileName, QSoundEffect::Infinite);
}

void SoundPlayer::playOnce(const QString& fileName)
{
    play(fileName, 1);
}

void SoundPlayer::stop()
{
    if (m_playing)
        m_playing->stop();
    m_playing = nullptr;
}

void SoundPlayer::play(const QString& fileName, int loops)
{
    stop();
    QSoundEffect* effect = effectFor(fileName);
    if (!effect)
        return;
    effect->setLoopCount(loops);
    effect->play();
    m_playing = effect;
}

QSoundEffect* SoundPlayer::effectFor(const QString& fileName)
{
    // Bare names only: a name never reaches outside the sound folder.
    const QString name = QFileInfo(fileName).fileName();
    if (name.isEmpty())
        return nullptr;
    const auto cached = m_effects.find(name);
    if (cached != m_effects.end())
        return cached->second.get();
    const QString path = QDir(m_folder).filePath(name);
    if (!QFileInfo(path).isFile())
        return nullptr;
    auto effect = std::make_unique<QSoundEffect>();
    effect->setSource(QUrl::fromLocalFile(path));
    return m_effects.emplace(name, std::move(effect)).first->second.get();
}
