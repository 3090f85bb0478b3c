// SDL2_mixer behind the sound handles. Short WAVs are strict: a data chunk shorter than its header
// says fails the load instead of playing a cut-off sound.
#include "platform/media/mixer_sounds.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <span>

#include "platform/files/file_bytes.h"
#include "platform/media/peak_limiter.h"
#include "platform/media/sound_check.h"

namespace platform {
namespace {
constexpr int kFrequency = 44100;   // samples per second
constexpr int kChunkSamples = 1024; // samples per mixing buffer, about 23 ms
constexpr int kMaxVoices = 16;
// No sound of the game comes near this; a file that does is refused rather than read whole.
constexpr size_t kMaxSoundBytes = 256 << 20;

// The mix is made in floating point, where the voices' sum may pass full scale without clipping;
// the limiter after it brings the peaks back under full scale before SDL converts the samples
// for the device.
bool OpenMixer() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  if (Mix_OpenAudio(kFrequency, AUDIO_F32SYS, 2, kChunkSamples) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

bool OpenMixerOn(const char* driver) {
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
  const bool opened = OpenMixer();
  SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  return opened;
}

// Mix_SetPostMix's callback: the mixed samples, in the format the mixer was opened with.
void LimitMix(void* limiter, Uint8* stream, int bytes) {
  const std::span<float> samples(reinterpret_cast<float*>(stream), size_t(bytes) / sizeof(float));
  static_cast<PeakLimiter*>(limiter)->Process(samples);
}
}  // namespace

int MixVolume(int volume) {
  if (volume <= 0) return 0;
  if (volume >= 255) return MIX_MAX_VOLUME;
  const double gain = std::sqrt(volume / 255.0);
  return std::max(1, static_cast<int>(std::lround(gain * MIX_MAX_VOLUME)));
}

struct MixerSounds::Sound {
  Mix_Chunk* chunk = nullptr;  // an effect, decoded whole
  Mix_Music* music = nullptr;  // a piece of music, streamed from its file
  int firstChannel = 0;        // mixer channels firstChannel .. firstChannel + voices - 1
  int voices = 0;
  int volume = 255;  // platform volume 0-255
};

MixerSounds::MixerSounds() = default;
MixerSounds::~MixerSounds() { Close(); }

bool MixerSounds::Open(bool useDevice) {
  if (open_) return true;
  SDL_SetHint(SDL_HINT_WAVE_TRUNCATION, "strict");
  const bool onDevice = useDevice && OpenMixer();
  open_ = onDevice || OpenMixerOn("dummy");
  if (!open_) return false;
  Mix_Init(MIX_INIT_MP3);
  Mix_AllocateChannels(0);
  // Only what is heard is limited: the dummy driver's samples go nowhere.
  if (onDevice) StartLimiter();
  return true;
}

bool MixerSounds::OpenIntoFile(const std::string& path) {
  if (open_) return false;
  SDL_SetHint(SDL_HINT_WAVE_TRUNCATION, "strict");
  // SDL's disk driver reads its file and pace from the environment; no delay: as fast as it can.
  ::setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
  ::setenv("SDL_DISKAUDIODELAY", "0", 1);
  open_ = OpenMixerOn("disk");
  ::unsetenv("SDL_DISKAUDIOFILE");
  ::unsetenv("SDL_DISKAUDIODELAY");
  if (!open_) return false;
  Mix_Init(MIX_INIT_MP3);
  Mix_AllocateChannels(0);
  StartLimiter();
  return true;
}

void MixerSounds::StartLimiter() {
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  if (Mix_QuerySpec(&frequency, &format, &channels) == 0 || format != AUDIO_F32SYS) return;
  limiter_ = std::make_unique<PeakLimiter>(channels, frequency);
  Mix_SetPostMix(LimitMix, limiter_.get());
}

void MixerSounds::Close() {
  if (!open_) return;
  Release();
  Mix_SetPostMix(nullptr, nullptr);
  limiter_.reset();
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  open_ = false;
}

int MixerSounds::Load(const std::string& path, int voices) {
  if (!open_) return -1;
  Sound sound;
  if (IsMp3Path(path)) {
    const std::vector<uint8_t> bytes = ReadWholeFile(path.c_str(), kMaxSoundBytes);
    if (bytes.empty() || !Mp3FramesIntact(bytes)) return -1;
    sound.music = Mix_LoadMUS(path.c_str());
    if (sound.music == nullptr) return -1;
  } else {
    const std::vector<uint8_t> bytes = ReadWholeFile(path.c_str(), kMaxSoundBytes);
    if (!WavChunksIntact(bytes)) return -1;
    sound.chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
    if (sound.chunk == nullptr) return -1;
    if (sound.chunk->alen == 0) {
      Mix_FreeChunk(sound.chunk);
      return -1;
    }
    sound.voices = std::clamp(voices, 1, kMaxVoices);
    sound.firstChannel = static_cast<int>(channelStarts_.size());
    channelStarts_.resize(channelStarts_.size() + size_t(sound.voices), 0);
    Mix_AllocateChannels(static_cast<int>(channelStarts_.size()));
    for (int v = 0; v < sound.voices; ++v) Mix_Volume(sound.firstChannel + v, MIX_MAX_VOLUME);
  }
  sounds_.push_back(sound);
  return static_cast<int>(sounds_.size()) - 1;
}

MixerSounds::Sound* MixerSounds::Find(int handle) {
  if (handle < 0 || handle >= static_cast<int>(sounds_.size())) return nullptr;
  return &sounds_[size_t(handle)];
}

bool MixerSounds::IsMusic(int handle) const {
  return handle >= 0 && handle < static_cast<int>(sounds_.size()) &&
         sounds_[size_t(handle)].music != nullptr;
}

int MixerSounds::VoicesPlaying(int handle) const {
  if (handle < 0 || handle >= static_cast<int>(sounds_.size())) return 0;
  const Sound& sound = sounds_[size_t(handle)];
  if (sound.music != nullptr) return playingMusic_ == handle && Mix_PlayingMusic() != 0 ? 1 : 0;
  int playing = 0;
  for (int v = 0; v < sound.voices; ++v) playing += Mix_Playing(sound.firstChannel + v) != 0;
  return playing;
}

int MixerSounds::MixerVolume(int handle) const {
  if (handle < 0 || handle >= static_cast<int>(sounds_.size())) return 0;
  const Sound& sound = sounds_[size_t(handle)];
  if (sound.music != nullptr) return playingMusic_ == handle ? Mix_VolumeMusic(-1) : 0;
  return Mix_Volume(sound.firstChannel, -1);
}

// A voice that is silent, else the one whose play started longest ago.
int MixerSounds::PickVoice(const Sound& sound) const {
  int oldest = sound.firstChannel;
  for (int channel = sound.firstChannel; channel < sound.firstChannel + sound.voices; ++channel) {
    if (Mix_Playing(channel) == 0) return channel;
    if (channelStarts_[size_t(channel)] < channelStarts_[size_t(oldest)]) oldest = channel;
  }
  return oldest;
}

void MixerSounds::Start(int handle, int playType, int fromStart) {
  Sound* sound = Find(handle);
  if (sound == nullptr) return;
  const int loops = playType == 3 ? -1 : 0;
  if (sound->music != nullptr) {
    if (fromStart == 0 && playingMusic_ == handle && Mix_PlayingMusic() != 0) return;
    Mix_VolumeMusic(MixVolume(sound->volume));
    if (Mix_PlayMusic(sound->music, playType == 3 ? -1 : 1) == 0) {
      playingMusic_ = handle;
      Mix_VolumeMusic(MixVolume(sound->volume));
    }
    return;
  }
  if (fromStart == 0) {
    for (int v = 0; v < sound->voices; ++v) {
      if (Mix_Playing(sound->firstChannel + v) != 0) return;
    }
  }
  const int channel = PickVoice(*sound);
  Mix_HaltChannel(channel);
  Mix_Volume(channel, MixVolume(sound->volume));
  if (Mix_PlayChannel(channel, sound->chunk, loops) >= 0) channelStarts_[size_t(channel)] = ++starts_;
}

void MixerSounds::SetMusicPosition(int handle, uint32_t millis) {
  Sound* sound = Find(handle);
  if (sound == nullptr || sound->music == nullptr || playingMusic_ != handle) return;
  double seconds = millis / 1000.0;
  const double length = Mix_MusicDuration(sound->music);
  if (length > 0) seconds = std::fmod(seconds, length);
  Mix_SetMusicPosition(seconds);
}

void MixerSounds::Stop(int handle) {
  Sound* sound = Find(handle);
  if (sound == nullptr) return;
  if (sound->music != nullptr) {
    if (playingMusic_ == handle) {
      Mix_HaltMusic();
      playingMusic_ = -1;
    }
    return;
  }
  for (int v = 0; v < sound->voices; ++v) Mix_HaltChannel(sound->firstChannel + v);
}

void MixerSounds::SetVolume(int handle, int volume) {
  Sound* sound = Find(handle);
  if (sound == nullptr) return;
  sound->volume = std::clamp(volume, 0, 255);
  const int mixVolume = MixVolume(sound->volume);
  if (sound->music != nullptr) {
    if (playingMusic_ == handle) Mix_VolumeMusic(mixVolume);
    return;
  }
  for (int v = 0; v < sound->voices; ++v) Mix_Volume(sound->firstChannel + v, mixVolume);
}

void MixerSounds::Release() {
  if (!open_) return;
  Mix_HaltMusic();
  Mix_HaltChannel(-1);
  for (Sound& sound : sounds_) {
    if (sound.chunk != nullptr) Mix_FreeChunk(sound.chunk);
    if (sound.music != nullptr) Mix_FreeMusic(sound.music);
  }
  sounds_.clear();
  channelStarts_.clear();
  Mix_AllocateChannels(0);
  playingMusic_ = -1;
}

void MixerSounds::Pause(bool paused) {
  if (!open_) return;
  if (paused) {
    Mix_Pause(-1);
    Mix_PauseMusic();
  } else {
    Mix_Resume(-1);
    Mix_ResumeMusic();
  }
}

}  // namespace platform
