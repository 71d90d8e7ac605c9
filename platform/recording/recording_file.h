#pragma once
// The .grvrec file: what a game read from outside, in order, compact.
//
//   header  "GRVREC\x1A\n", version (u16), seed (u32), compression (u8), 0 (u8),
//           CRC-32 of the 16 bytes before it (u32)
//   blocks  kind (u8: 'D' more to come, 'F' the last), length (u32), that many
//           bytes of one deflate stream, CRC-32 of kind, length and bytes (u32)
//
// Integers are little-endian. The blocks' bytes, inflated one after another,
// are the events. Each block is written whole, so a file that ends after any
// block is a game cut short (a crash, a kill) that replays as far as it goes;
// one that ends inside a block, or after 'F', is refused.
//
// An event starts with a token byte t:
//   t < 0xC0   a key read: t / 64 empty looks (0 to 2) before it, then the key
//              by t % 64: 0 to 62 a row of kCommonKeys, 63 the key's own bytes
//              (one, or 0xFF and a scan-code byte); then the time since the
//              key before, in hundredths of a second (varint)
//   0xC0 n     n empty looks (varint)
//   0xC1       a timer reading: the double's 8 bytes
//   0xC2       a load: answer (u8), note (varint length, bytes), and after a
//              success the level's and the player's bytes (varint length, bytes)
//   0xC3       a save: answer (u8), note
//   0xC4       the end of the program: exit code (u8)
// and from version 2 on:
//   0xC5       start-up's look at the save folder's lock: 1 when another game
//              held it (u8); recorded in every game, right after the seed
//   0xC6       a key wait found nobody left to press a key (the terminal hung up)

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

inline constexpr std::uint16_t kRecordingVersion = 2;
inline constexpr std::string_view kRecordingMagic{"GRVREC\x1A\n", 8};
inline constexpr std::size_t kRecordingHeaderSize = 20;
inline constexpr std::string_view kRecordingExtension = ".grvrec";

// One thing the game read from outside.
struct RecordedKey {
    std::string key;
    int emptiesBefore = 0;         // empty looks the game took just before it
    std::uint32_t hundredths = 0;  // since the key before (or the start)
};
struct RecordedEmpties {
    std::uint32_t count = 0;
};
struct RecordedTimer {
    double seconds = 0;
};
struct RecordedLoad {
    int answer = 0;
    std::string note;
    std::vector<std::byte> level;
    std::vector<std::byte> player;
};
struct RecordedSave {
    int answer = 0;
    std::string note;
};
struct RecordedEnd {
    int exitCode = 0;
};
struct RecordedFolderLock {
    bool busy = false;  // another game held the save folder
};
struct RecordedHungUp {};
using RecordedEvent = std::variant<RecordedKey, RecordedEmpties, RecordedTimer, RecordedLoad, RecordedSave, RecordedEnd,
                                   RecordedFolderLock, RecordedHungUp>;

struct Recording {
    std::uint16_t version = kRecordingVersion;  // a version 1 game never read the lock through the tap
    std::uint32_t seed = 0;
    std::vector<RecordedEvent> events;
    bool finished = false;  // the last block was written: the program ended, not cut short
    std::size_t keyCount() const;
};

// The events' bytes, as the blocks hold them once inflated.
void encodeEvent(const RecordedEvent& event, std::string& out);

// A whole file read into a recording, or the one sentence that says why not
// (it names the file as `name`).
struct RecordingOrError {
    std::optional<Recording> recording;
    std::string error;
};
RecordingOrError parseRecording(std::string_view fileBytes, std::string_view name);
RecordingOrError readRecordingFile(const std::string& path);

// One block of the file around deflate data ('F' when last).
std::string recordingBlock(std::string_view deflated, bool last);

// A whole finished file: the header and one last block holding the events as
// one finished deflate stream (the browser's deflate, which cannot flush
// between blocks, makes recordings so).
std::string recordingFileOf(std::uint32_t seed, std::string_view deflatedEvents);

// The compression of the blocks: one deflate stream, flushed to a byte boundary
// at the end of each block, so that every block written can be inflated. The
// desktop compresses with zlib; the browser writes stored blocks while a game
// is played and compresses the file whole when it ends.
class BlockWriter {
public:
    BlockWriter();
    ~BlockWriter();
    BlockWriter(const BlockWriter&) = delete;
    BlockWriter& operator=(const BlockWriter&) = delete;

    static std::string header(std::uint32_t seed);
    // The events given compressed into one block ('F' when last).
    std::string block(std::string_view events, bool last);

private:
    struct Stream;
    std::unique_ptr<Stream> stream_;
};
