// Sound handles over SDL2_mixer. Effects (WAV) are decoded whole into chunks and own `voices`
// mixer channels each, so a sound can overlap itself; music (MP3) is opened as a stream and checked
// frame by frame at load. Volumes are the platform's perceptual 0-255 scale. The mix is made in
// floating point and a look-ahead limiter keeps what is heard under full scale, each sound's
// volume and the balance of music and effects as they are. The headless and recording backends
// use the same loading on the dummy audio driver, so a file fails alike there.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class PeakLimiter;

// SDL2_mixer's volume 0-128 for a platform volume 0-255: the gain sqrt(v / 255) (v / 255 read as a
// power ratio). 0 is silent; every volume above 0 gives at least 1, so it can be heard.
int MixVolume(int volume);

class MixerSounds {
 public:
  MixerSounds();
  ~MixerSounds();
  MixerSounds(const MixerSounds&) = delete;
  MixerSounds& operator=(const MixerSounds&) = delete;

  // Opens the mixer on the audio device, or on the dummy driver when useDevice is false or no
  // device can be opened. False only when not even the dummy driver starts.
  bool Open(bool useDevice);
  // Opens the mixer on SDL's disk audio output instead of a device, for measuring the mix: what a
  // device would get (32-bit floats, two channels, 44,100 frames a second) goes to the file at
  // `path`, as fast as it is mixed. False when it cannot be opened.
  bool OpenIntoFile(const std::string& path);
  // Releases every sound and closes the mixer.
  void Close();
  bool IsOpen() const { return open_; }

  // A handle, or -1 when the file is missing, empty, truncated or not a sound SDL2_mixer reads.
  int Load(const std::string& path, int voices);
  // playType 3 loops, anything else plays once; fromStart 0 leaves a sound already playing alone.
  void Start(int handle, int playType, int fromStart);
  void Stop(int handle);
  // Moves the music playing from this handle to `millis` from its start, wrapped at its length.
  void SetMusicPosition(int handle, uint32_t millis);
  // Volume 0-255 for later plays and for the plays in progress.
  void SetVolume(int handle, int volume);
  // Frees every sound; handles start again from 0.
  void Release();
  // Pauses every effect and the music where they are, or resumes them.
  void Pause(bool paused);

  bool IsMusic(int handle) const;
  // Voices of an effect sounding now (music: 1 while it plays).
  int VoicesPlaying(int handle) const;
  // SDL2_mixer volume 0-128 its voices (or the music stream) now play at.
  int MixerVolume(int handle) const;

 private:
  // One loaded sound, in SDL2_mixer's own types (mixer_sounds.cpp), so this header needs no SDL.
  struct Sound;
  Sound* Find(int handle);
  int PickVoice(const Sound& sound) const;
  // Puts the limiter after the mix.
  void StartLimiter();

  std::vector<Sound> sounds_;             // indexed by handle
  std::vector<uint64_t> channelStarts_;   // per mixer channel: the start count of its last play
  uint64_t starts_ = 0;                   // plays started so far
  int playingMusic_ = -1;                 // handle of the music last started, or -1
  bool open_ = false;
  std::unique_ptr<PeakLimiter> limiter_;  // after the mix, while heard (or written to a file)
};

}  // namespace platform
