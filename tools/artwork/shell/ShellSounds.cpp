/*
 * Synthesises the shell's two sounds as float samples at 22050 Hz and writes each as a 16-bit mono
 * WAV file after a 44-byte header: tap is a short falling tone and music an eight-bar arpeggio
 * loop.
 */
#include "ShellSounds.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace artwork {

namespace {

constexpr int kRate = 22050;

// Low byte first, the little-endian order WAV uses; put32 likewise writes its low half first.
void put16(std::FILE* f, uint16_t v) {
  std::fputc(v & 0xff, f);
  std::fputc(v >> 8, f);
}
void put32(std::FILE* f, uint32_t v) {
  put16(f, v & 0xffff);
  put16(f, v >> 16);
}

// 16-bit mono PCM.
bool writeWav(const std::string& path, const std::vector<float>& samples) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "artwork: cannot write %s\n", path.c_str());
    return false;
  }
  uint32_t bytes = uint32_t(samples.size() * 2);
  std::fwrite("RIFF", 1, 4, f);
  put32(f, 36 + bytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  put32(f, 16);
  put16(f, 1);
  put16(f, 1);
  put32(f, kRate);
  put32(f, kRate * 2);
  put16(f, 2);
  put16(f, 16);
  std::fwrite("data", 1, 4, f);
  put32(f, bytes);
  for (float s : samples) {
    // Sums of overlapping notes can pass 1, so they are clamped and scaled by 32000, which stays
    // within 16-bit range instead of wrapping.
    float c = std::fmax(-1.f, std::fmin(1.f, s));
    put16(f, uint16_t(int16_t(std::lround(c * 32000))));
  }
  return std::fclose(f) == 0;
}

// A soft "bloop": a falling sine with a quick decay, 90 ms.
std::vector<float> tap() {
  std::vector<float> s(kRate * 9 / 100);
  double phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    double t = double(i) / kRate;
    double freq = 900 - 5000 * t;
    // Phase is accumulated sample by sample, so the pitch follows freq smoothly from 900 Hz down
    // to 450 Hz at 90 ms.
    phase += 2 * M_PI * freq / kRate;
    double env = std::exp(-t * 40) * std::fmin(1.0, t * 400);
    s[i] = float(0.8 * env * std::sin(phase));
  }
  return s;
}

// An eight-bar loop of plucked arpeggios over a soft bass, 120 bpm, 16 s;
// it starts and ends on silence so the loop joins without a click.
std::vector<float> music() {
  const double beat = 0.5;
  const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
  std::vector<float> s(size_t(kRate * 16.0), 0.f);
  auto note = [&](double start, double dur, int midi, double amp, double decay) {
    double freq = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
    size_t from = size_t(start * kRate), n = size_t(dur * kRate);
    for (size_t i = 0; i < n && from + i < s.size(); ++i) {
      double t = double(i) / kRate;
      // A 5 ms rise (t*200) and a 20 ms fall to zero at dur ((dur - t)*50) keep each note from
      // clicking; decay sets how fast it fades between them.
      double env = std::exp(-t * decay) * std::fmin(1.0, t * 200) * std::fmin(1.0, (dur - t) * 50);
      s[from + i] += float(amp * env * (std::sin(2 * M_PI * freq * t) + 0.3 * std::sin(4 * M_PI * freq * t)));
    }
  };
  for (int bar = 0; bar < 8; ++bar) {
    const int* c = chords[bar % 4];
    double t0 = bar * 4 * beat;
    note(t0, 4 * beat, c[0] - 24, 0.22, 1.2);
    for (int k = 0; k < 8; ++k) {
      // Steps 0 to 7 play chord tones 0, 1, 2, then the same an octave up, then 0 and 1; each
      // lasts a whole beat, so neighbours overlap.
      int midi = c[k % 3] + (k >= 3 && k < 6 ? 12 : 0);
      note(t0 + k * beat / 2, beat, midi, 0.16, 5.0);
    }
  }
  return s;
}

}  // namespace

bool writeShellSounds(const std::string& dir, const std::string& musicWavPath) {
  bool ok = writeWav(dir + "/bt_music.wav", tap());
  // The music is written even when the tap failed; the result is false if either write failed.
  return writeWav(musicWavPath, music()) && ok;
}

}  // namespace artwork
