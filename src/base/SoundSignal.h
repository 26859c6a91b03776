#pragma once
// The instrument's sound signals, as engine code and windows below the link
// see them: the link implements this, and the context forwards to it.
class SoundSignal {
public:
  virtual ~SoundSignal() = default;
  // Plays signal n when an instrument is connected; does nothing otherwise.
  virtual void PlaySound(int n) = 0;
};
