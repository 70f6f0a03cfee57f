#include "audio/SoundPlayer.h"

#include <QAudioDevice>
#include <QDir>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

SoundPlayer::SoundPlayer(QString soundFolder)
    : m_folder(std::move(soundFolder)), m_devices(std::make_unique<QMediaDevices>())
{
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    m_outputId = output.id();
    loadAll(output);
    // A device that comes or goes (a headset plugged in) may take the default with it.
    QObject::connect(m_devices.get(), &QMediaDevices::audioOutputsChanged, m_devices.get(),
                     [this] { followDefaultOutput(); });
}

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
    m_playingName.clear();
}

bool SoundPlayer::isLoaded(const QString& fileName) const
{
    const auto found = m_effects.find(fileName);
    return found != m_effects.end() && found->second->status() == QSoundEffect::Ready;
}

void SoundPlayer::play(const QString& fileName, int loops)
{
    stop();
    followDefaultOutput();
    // Bare names only: a name never reaches outside the sound folder.
    const auto found = m_effects.find(QFileInfo(fileName).fileName());
    if (found == m_effects.end())
        return;
    m_playing = found->second.get();
    m_playingName = found->first;
    m_playingLoops = loops;
    m_playing->setLoopCount(loops);
    m_playing->play();
}

void SoundPlayer::followDefaultOutput()
{
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    if (output.isNull() || output.id() == m_outputId)
        return;
    m_outputId = output.id();
    // A sound keeps the output it was made for, so every sound is made again on the new one.
    const QString ringing = m_playingLoops == QSoundEffect::Infinite ? m_playingName : QString();
    stop();
    loadAll(output);
    if (!ringing.isEmpty())
        play(ringing, QSoundEffect::Infinite);
}

void SoundPlayer::loadAll(const QAudioDevice& output)
{
    m_effects.clear();
    const QDir folder(m_folder);
    for (const QString& name : folder.entryList({QStringLiteral("*.wav")}, QDir::Files)) {
        auto effect = std::make_unique<QSoundEffect>(output);
        effect->setSource(QUrl::fromLocalFile(folder.filePath(name)));
        m_effects.emplace(name, std::move(effect));
    }
}
