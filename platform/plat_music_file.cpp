/*
 * Opens a music file as a WAV or Ogg Vorbis reader, chosen by its first four bytes, and reads it
 * as interleaved signed 16-bit frames. KindOf picks a MusicKindOps table whose open, read and
 * close calls all work on one PlatMusicFile, which holds the state for both kinds. When open
 * fails, plat_MusicFileOpen frees the record through plat_MusicFileClose, so close has to cope
 * with a half-opened file. WAV data is read in blocks and widened or copied, Vorbis frames come
 * straight from the library, and once the failed flag is set, reads return nothing.
 */
#include "platform/plat_music_file.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <new>

#include "platform/plat_bytes.h"
#include "platform/plat_files.h"
#include "platform/plat_riff.h"
#include "platform/plat_sound.h"

namespace {

// What each kind of file does; the file's first bytes choose the kind.
struct MusicKindOps {
  // Fills rate, channels and frames; on false, the caller still closes the record.
  bool (*open)(PlatMusicFile* file, const char* path);
  // Writes up to the requested number of interleaved frames and returns how many it wrote.
  int32_t (*read)(PlatMusicFile* file, int16_t* samples, int32_t frames);
  void (*close)(PlatMusicFile* file);
};

}  // namespace

// The state for one open file; only the fields belonging to the kind in ops are used.
struct PlatMusicFile {
  const MusicKindOps* ops = nullptr;
  uint32_t rate = 0;
  uint16_t channels = 0;
  uint64_t frames = 0;
  // Set on a decode error or a change of format; from then on, plat_MusicFileRead returns 0.
  bool failed = false;
  // A WAV file: its samples' chunk, read a block at a time.
  PlatRiffFile riff{};
  uint16_t bits = 0;
  // Bytes of whole frames not yet read; when it reaches zero, the track ends.
  uint64_t bytesLeft = 0;
  // An Ogg Vorbis file.
  OggVorbis_File vorbis{};
  // Tells VorbisClose whether ov_clear is needed; it stays false when ov_open_callbacks refused
  // the file.
  bool vorbisOpen = false;
};

namespace {

// Taking 64-bit values lets the Vorbis fields be checked before they are narrowed.
bool PlayableFormat(int64_t channels, int64_t rate) {
  return (channels == 1 || channels == 2) && rate >= kPlatSoundMinFrequency && rate <= kPlatSoundMaxFrequency;
}

// PCM WAV.

bool WavOpen(PlatMusicFile* f, const char* path) {
  // Finds the WAVE form and reads the first 16 bytes of its fmt chunk, refusing a chunk shorter
  // than that. It then seeks back to riff.dataOffset + 4 before searching for data, so the search
  // does not start after fmt.
  if (!plat_RiffOpen(&f->riff, path)) return false;
  PlatRiffChunk riff{};
  riff.formType = plat_FourCC('W', 'A', 'V', 'E');
  PlatRiffChunk format{};
  format.id = plat_FourCC('f', 'm', 't', ' ');
  PlatRiffChunk data{};
  data.id = plat_FourCC('d', 'a', 't', 'a');
  // Format tag, channels, rate and bits per sample, at offsets 0, 2, 4 and 14 of the fmt chunk,
  // little-endian.
  uint8_t fields[16];
  if (plat_RiffDescend(&f->riff, &riff, nullptr, kPlatRiffFindRiff) != kPlatRiffOk ||
      plat_RiffDescend(&f->riff, &format, &riff, kPlatRiffFindChunk) != kPlatRiffOk || format.size < 16 ||
      plat_RiffRead(&f->riff, fields, 16) != 16 || plat_RiffSeek(&f->riff, riff.dataOffset + 4) != kPlatRiffOk ||
      plat_RiffDescend(&f->riff, &data, &riff, kPlatRiffFindChunk) != kPlatRiffOk) {
    return false;
  }
  const uint16_t tag = plat_Le16(fields);
  f->channels = plat_Le16(fields + 2);
  f->rate = plat_Le32(fields + 4);
  f->bits = plat_Le16(fields + 14);
  // Only format tag 1 (plain PCM) with 8 or 16 bits is accepted.
  if (tag != 1 || (f->bits != 8 && f->bits != 16) || !PlayableFormat(f->channels, f->rate)) return false;
  const uint32_t frameBytes = f->channels * f->bits / 8u;
  // The size is cut to the bytes really present, then to whole frames: 1003 bytes of 16-bit stereo
  // (4 bytes a frame) give 1000 bytes, which is 250 frames.
  f->bytesLeft = plat_RiffBytesPresent(&f->riff, &data) / frameBytes * frameBytes;
  f->frames = f->bytesLeft / frameBytes;
  return true;
}

// Reads blocks of at most 4096 bytes, each a whole number of frames and no more than is still
// wanted or left, then converts them.
int32_t WavRead(PlatMusicFile* f, int16_t* samples, int32_t frames) {
  const uint32_t frameBytes = f->channels * f->bits / 8u;
  int32_t done = 0;
  uint8_t raw[4096];
  while (done < frames && f->bytesLeft > 0) {
    // For example, asking for 100 frames of 16-bit stereo with plenty left wants 400 bytes.
    const uint64_t want = std::min<uint64_t>(
        {static_cast<uint64_t>(frames - done) * frameBytes, sizeof(raw) / frameBytes * frameBytes, f->bytesLeft});
    const int64_t got = plat_RiffRead(&f->riff, raw, static_cast<int64_t>(want));
    // A partial frame at the end of a short read is dropped.
    const uint32_t n = got > 0 ? static_cast<uint32_t>(got) / frameBytes : 0;
    // A short read is the end of what the file really holds.
    f->bytesLeft = static_cast<uint64_t>(got) == want ? f->bytesLeft - want : 0;
    for (uint32_t i = 0; i < n; ++i) {
      const uint8_t* in = raw + static_cast<size_t>(i) * frameBytes;
      int16_t* out = samples + static_cast<size_t>(done + static_cast<int32_t>(i)) * f->channels;
      for (uint32_t c = 0; c < f->channels; ++c) {
        // 8-bit WAV samples are unsigned around 128, so 0 becomes -32768 and 255 becomes 32512;
        // 16-bit samples are already signed little-endian.
        out[c] = f->bits == 8 ? static_cast<int16_t>((in[c] - 128) * 256) : static_cast<int16_t>(plat_Le16(in + 2 * c));
      }
    }
    done += static_cast<int32_t>(n);
  }
  return done;
}

void WavClose(PlatMusicFile* f) { plat_RiffClose(&f->riff); }

constexpr MusicKindOps kWavOps{WavOpen, WavRead, WavClose};

// Ogg Vorbis, read through the C library's file calls.

size_t VorbisFileRead(void* destination, size_t size, size_t count, void* source) {
  return std::fread(destination, size, count, static_cast<FILE*>(source));
}
int VorbisFileSeek(void* source, ogg_int64_t offset, int whence) {
  return fseeko(static_cast<FILE*>(source), static_cast<off_t>(offset), whence);
}
int VorbisFileClose(void* source) { return std::fclose(static_cast<FILE*>(source)); }
long VorbisFileTell(void* source) { return static_cast<long>(ftello(static_cast<FILE*>(source))); }
// Lets the library read the FILE opened by plat_FileOpen, and close it through VorbisFileClose
// when ov_clear runs.
constexpr ov_callbacks kVorbisCallbacks{VorbisFileRead, VorbisFileSeek, VorbisFileClose, VorbisFileTell};

// Gaps in the stream are passed over, but only so many in a row: a file of nothing but gaps ends.
constexpr int32_t kMaxHolesInARow = 64;

// Once the library has accepted the file it owns it, so a later failure returns with vorbisOpen
// set and the close path clears it.
bool VorbisOpen(PlatMusicFile* f, const char* path) {
  FILE* file = plat_FileOpen(path, "rb");
  if (!file) return false;
  if (ov_open_callbacks(file, &f->vorbis, nullptr, 0, kVorbisCallbacks) != 0) {
    // A refused file stays the caller's to close.
    std::fclose(file);
    return false;
  }
  f->vorbisOpen = true;
  const vorbis_info* info = ov_info(&f->vorbis, -1);
  // ov_info with -1 reports the current link's format; a format the mixer cannot play fails the
  // open.
  if (!info || !PlayableFormat(info->channels, info->rate)) return false;
  f->channels = static_cast<uint16_t>(info->channels);
  f->rate = static_cast<uint32_t>(info->rate);
  const ogg_int64_t total = ov_pcm_total(&f->vorbis, -1);
  // ov_pcm_total gives a negative error for a stream it cannot measure, and that is recorded as 0,
  // unknown.
  f->frames = total > 0 ? static_cast<uint64_t>(total) : 0;
  return true;
}

// Decodes straight into samples, asking ov_read for little-endian (0), 16-bit (2), signed (1)
// output of as many bytes as the remaining frames need.
int32_t VorbisRead(PlatMusicFile* f, int16_t* samples, int32_t frames) {
  const int32_t frameBytes = f->channels * 2;
  int32_t done = 0;
  int32_t holes = 0;
  while (done < frames) {
    int link = 0;
    char* at = reinterpret_cast<char*>(samples + static_cast<size_t>(done) * f->channels);
    const long got = ov_read(&f->vorbis, at, (frames - done) * frameBytes, 0, 2, 1, &link);
    // Up to 63 holes in a row are skipped; the 64th falls through as an error and fails the track.
    if (got == OV_HOLE && ++holes < kMaxHolesInARow) continue;
    // 0 is the end of the stream, and a negative value is an error that marks the file failed.
    if (got <= 0) {
      if (got < 0) f->failed = true;
      break;
    }
    holes = 0;
    // A chained stream may change its format part-way; the track ends where it does.
    const vorbis_info* info = ov_info(&f->vorbis, link);
    if (!info || info->channels != f->channels || static_cast<uint64_t>(info->rate) != f->rate) {
      f->failed = true;
      break;
    }
    // Bytes are converted to frames: 4096 bytes of stereo are 1024 frames.
    done += static_cast<int32_t>(got / frameBytes);
  }
  return done;
}

// ov_clear runs only after a successful ov_open_callbacks, and clearing the flag makes a second
// call do nothing.
void VorbisClose(PlatMusicFile* f) {
  if (f->vorbisOpen) ov_clear(&f->vorbis);
  f->vorbisOpen = false;
}

constexpr MusicKindOps kVorbisOps{VorbisOpen, VorbisRead, VorbisClose};

// The kind the file's first four bytes name, or null.
const MusicKindOps* KindOf(const char* path) {
  // Opens the file only to read four bytes and then closes it; the chosen open call opens it
  // again. A file shorter than four bytes has no kind.
  FILE* file = plat_FileOpen(path, "rb");
  if (!file) return nullptr;
  uint8_t magic[4] = {0, 0, 0, 0};
  const bool read = std::fread(magic, 1, sizeof(magic), file) == sizeof(magic);
  std::fclose(file);
  if (!read) return nullptr;
  const uint32_t id = plat_Le32(magic);
  if (id == plat_FourCC('R', 'I', 'F', 'F')) return &kWavOps;
  if (id == plat_FourCC('O', 'g', 'g', 'S')) return &kVorbisOps;
  return nullptr;
}

}  // namespace

// Null for a null path, an unknown kind, a failed allocation or a failed open; a failed open's
// record goes through plat_MusicFileClose so that what it did open is released.
PlatMusicFile* plat_MusicFileOpen(const char* path) {
  if (!path) return nullptr;
  const MusicKindOps* ops = KindOf(path);
  if (!ops) return nullptr;
  auto* file = new (std::nothrow) PlatMusicFile();
  if (!file) return nullptr;
  file->ops = ops;
  if (!ops->open(file, path)) {
    plat_MusicFileClose(file);
    return nullptr;
  }
  return file;
}

// Null does nothing.
void plat_MusicFileClose(PlatMusicFile* file) {
  if (!file) return;
  file->ops->close(file);
  delete file;
}

// Each accessor answers 0 for a null file.
uint32_t plat_MusicFileRate(const PlatMusicFile* file) { return file ? file->rate : 0; }
uint16_t plat_MusicFileChannels(const PlatMusicFile* file) { return file ? file->channels : 0; }
uint64_t plat_MusicFileFrames(const PlatMusicFile* file) { return file ? file->frames : 0; }

// Nothing is read for a null file or buffer, a count of zero or less, or a file already marked
// failed.
int32_t plat_MusicFileRead(PlatMusicFile* file, int16_t* samples, int32_t frames) {
  if (!file || !samples || frames <= 0 || file->failed) return 0;
  return file->ops->read(file, samples, frames);
}
