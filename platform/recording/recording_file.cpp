/*
 * Turns events into the bytes of a recording and back, and refuses files that don't check out. The
 * encoder and the event reader are two halves of one format, so a change to one needs the same
 * change in the other. For writing, the header and the blocks are framed with checksums around
 * data that is already deflated. For reading, the file is loaded whole, its header and then its
 * blocks are checked, their bytes are joined and inflated in one go, and the events are read from
 * the result. A caller gets either a complete recording or a sentence saying what is wrong, never
 * the part that could be read.
 */
#include "platform/recording/recording_file.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/recording/raw_inflate.h"
#include "platform/screen.h"

namespace {

// The keys played most, one token byte each; any other key spells itself out.
// The order is part of the file format: rows are only ever added at the end.
constexpr std::array<std::string_view, 63> kCommonKeys = {
    key::Up,    key::Down,    key::Left,  key::Right, key::Home, key::End,
    key::PgUp,  key::PgDn,    key::Enter, key::Esc,   " ",       key::Backspace,
    key::Close, "a",          "b",        "c",        "d",       "e",
    "f",        "g",          "h",        "i",        "j",       "k",
    "l",        "m",          "n",        "o",        "p",       "q",
    "r",        "s",          "t",        "u",        "v",       "w",
    "x",        "y",          "z",        "0",        "1",       "2",
    "3",        "4",          "5",        "6",        "7",       "8",
    "9",        "<",          ">",        "?",        "+",       "-",
    "Q",        "R",          "W",        "D",        "H",       "S",
    key::F12,   key::History, "\xFF;"};
// The table's rows take 0 to 62, so this is the last value that fits in the six bits of a key
// code.
constexpr int kLiteralKey = 63;
// These start right above the key tokens, whose largest is 2 * 64 + 63 = 191, or 0xBF.
constexpr std::uint8_t kEmpties = 0xC0, kTimer = 0xC1, kLoad = 0xC2, kSave = 0xC3, kEnd = 0xC4, kLock = 0xC5,
                       kHungUp = 0xC6;
constexpr char kMoreBlock = 'D', kLastBlock = 'F';
constexpr std::uint8_t kDeflate = 1;
// A game of a million keys is far beyond any played; a bigger block or a
// bigger whole is damage, not a game, and is not inflated into memory.
constexpr std::size_t kLargestBlock = 64u << 20;
// Caps the inflated size, since a small file can inflate to a very large one.
constexpr std::size_t kLargestEvents = 64u << 20;
constexpr std::size_t kMostEvents = 1u << 20;
// Each empty look is a pass of a loop in the game: more than any game takes
// would keep a replay busy for nothing.
constexpr std::uint64_t kMostEmpties = 1u << 24;
constexpr std::size_t kLargestNote = 4096;
constexpr std::size_t kLargestRecord = 4u << 20;

void putU16(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

void putU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes 0xAC 0x02,
// and anything below 128 takes a single byte.
void putVarint(std::string& out, std::uint64_t v) {
    while (v >= 0x80) {
        out += static_cast<char>((v & 0x7F) | 0x80);
        v >>= 7;
    }
    out += static_cast<char>(v);
}

void putText(std::string& out, std::string_view text) {
    putVarint(out, text.size());
    out += text;
}

void putBytes(std::string& out, const std::vector<std::byte>& bytes) {
    putVarint(out, bytes.size());
    out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The caller must have made sure that four bytes are there. The cast keeps a byte above 0x7F from
// turning negative where char is signed.
std::uint32_t u32At(std::string_view b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

// Gives -1 for a key outside the table, which the encoder then spells out.
int commonKeyIndex(std::string_view k) {
    const auto* found = std::ranges::find(kCommonKeys, k);
    return found == kCommonKeys.end() ? -1 : static_cast<int>(found - kCommonKeys.begin());
}

// Reads the inflated events; any byte out of place is damage.
class EventReader {
public:
    // Only a view is kept, so the inflated bytes must outlive the reader.
    EventReader(std::string_view bytes, std::uint16_t version) : b_(bytes), version_(version) {}
    bool done() const { return at_ == b_.size(); }

    // An empty answer means damage, not the end: ask done() before each call.
    std::optional<RecordedEvent> next() {
        const std::optional<std::uint8_t> t = byte();
        if (!t) return std::nullopt;
        if (*t < kEmpties) return keyEvent(*t);
        // Version 1 had no tokens from 0xC5 up, so in such a file they are damage.
        if (*t >= kLock && version_ < 2) return std::nullopt;
        switch (*t) {
            case kEmpties: {
                const std::optional<std::uint64_t> n = varint();
                // A run of zero is refused, as the recorder writes a run only when there is
                // something to count.
                if (!n || *n == 0 || *n > 0xFFFFFFFFu) return std::nullopt;
                return RecordedEmpties{static_cast<std::uint32_t>(*n)};
            }
            case kTimer: {
                // The position never passes the end, so this subtraction can't wrap around.
                if (b_.size() - at_ < 8) return std::nullopt;
                std::uint64_t bits = 0;
                // Goes from the last byte to the first, because the lowest byte was written first.
                for (int i = 7; i >= 0; --i) bits = (bits << 8) | static_cast<std::uint8_t>(b_[at_ + i]);
                at_ += 8;
                return RecordedTimer{std::bit_cast<double>(bits)};
            }
            case kLoad: {
                RecordedLoad load;
                if (!answerAndNote(load.answer, load.note)) return std::nullopt;
                // The two byte runs are there only after a success; looking for them after a
                // failed load would eat the events that follow.
                if (load.answer == 1 && (!bytes(load.level) || !bytes(load.player))) return std::nullopt;
                return load;
            }
            case kSave: {
                RecordedSave save;
                if (!answerAndNote(save.answer, save.note)) return std::nullopt;
                return save;
            }
            case kEnd: {
                // The code comes back as 0 to 255, so an exit code of -1 reads as 255.
                const std::optional<std::uint8_t> code = byte();
                if (!code) return std::nullopt;
                return RecordedEnd{*code};
            }
            case kLock: {
                const std::optional<std::uint8_t> busy = byte();
                if (!busy || *busy > 1) return std::nullopt;
                return RecordedFolderLock{*busy == 1};
            }
            case kHungUp: return RecordedHungUp{};
            default: return std::nullopt;
        }
    }

private:
    std::optional<std::uint8_t> byte() {
        if (at_ >= b_.size()) return std::nullopt;
        return static_cast<std::uint8_t>(b_[at_++]);
    }

    // Undoes putVarint: 0xAC 0x02 gives 44 + (2 << 7) = 300. After ten bytes that all say more is
    // to come it gives up, so damaged data can't keep it going.
    std::optional<std::uint64_t> varint() {
        std::uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const std::optional<std::uint8_t> c = byte();
            if (!c) return std::nullopt;
            v |= static_cast<std::uint64_t>(*c & 0x7F) << shift;
            if ((*c & 0x80) == 0) return v;
        }
        return std::nullopt;
    }

    // Token 0x8D is 141: 141 / 64 = 2 empty looks, and 141 % 64 = 13 is the row of "a".
    std::optional<RecordedEvent> keyEvent(std::uint8_t t) {
        RecordedKey k;
        k.emptiesBefore = t / 64;
        const int code = t % 64;
        if (code == kLiteralKey) {
            const std::optional<std::uint8_t> first = byte();
            if (!first) return std::nullopt;
            k.key.assign(1, static_cast<char>(*first));
            // The first byte alone tells how long the key is. Were the second byte left behind, it
            // would be read as the start of the time.
            if (*first == 0xFF) {
                const std::optional<std::uint8_t> second = byte();
                if (!second) return std::nullopt;
                k.key += static_cast<char>(*second);
            }
        } else {
            k.key = kCommonKeys[static_cast<std::size_t>(code)];
        }
        const std::optional<std::uint64_t> time = varint();
        if (!time || *time > 0xFFFFFFFFu) return std::nullopt;
        k.hundredths = static_cast<std::uint32_t>(*time);
        return k;
    }

    bool answerAndNote(int& answer, std::string& note) {
        const std::optional<std::uint8_t> a = byte();
        if (!a || *a > 1) return false;
        answer = *a;
        const std::optional<std::uint64_t> length = varint();
        // The length is compared with what is left, not added to the position, so a huge value
        // can't overflow and pass.
        if (!length || *length > kLargestNote || *length > b_.size() - at_) return false;
        note.assign(b_.substr(at_, *length));
        at_ += *length;
        return true;
    }

    bool bytes(std::vector<std::byte>& into) {
        const std::optional<std::uint64_t> length = varint();
        // Both limits are checked before any memory is taken for the bytes.
        if (!length || *length > kLargestRecord || *length > b_.size() - at_) return false;
        const auto* first = reinterpret_cast<const std::byte*>(b_.data() + at_);
        into.assign(first, first + *length);
        at_ += *length;
        return true;
    }

    std::string_view b_;
    std::uint16_t version_;
    std::size_t at_ = 0;
};

}  // namespace

std::size_t Recording::keyCount() const {
    return static_cast<std::size_t>(
        std::ranges::count_if(events, [](const RecordedEvent& e) { return std::holds_alternative<RecordedKey>(e); }));
}

// Adds to the end of what is already there, so events can be gathered one by one. The order of the
// fields must be the one EventReader takes them in, and the tokens are those of the current
// version.
void encodeEvent(const RecordedEvent& event, std::string& out) {
    if (const auto* k = std::get_if<RecordedKey>(&event)) {
        const int common = commonKeyIndex(k->key);
        const int code = common >= 0 ? common : kLiteralKey;
        // Needs 0 to 2 empty looks: with 3 the token would be 192 or more and read as another kind
        // of event. Recorder::pollKey moves any beyond two into a run of their own.
        out += static_cast<char>(k->emptiesBefore * 64 + code);
        // Two bytes go out only for a key that starts with 0xFF, the same test by which the reader
        // decides whether to take a second one.
        if (common < 0) out += k->key.substr(0, k->key.size() == 2 && k->key[0] == '\xFF' ? 2 : 1);
        putVarint(out, k->hundredths);
    } else if (const auto* e = std::get_if<RecordedEmpties>(&event)) {
        out += static_cast<char>(kEmpties);
        putVarint(out, e->count);
    } else if (const auto* t = std::get_if<RecordedTimer>(&event)) {
        out += static_cast<char>(kTimer);
        const auto bits = std::bit_cast<std::uint64_t>(t->seconds);
        for (int i = 0; i < 8; ++i) out += static_cast<char>((bits >> (8 * i)) & 0xFF);
    } else if (const auto* l = std::get_if<RecordedLoad>(&event)) {
        out += static_cast<char>(kLoad);
        out += static_cast<char>(l->answer == 1 ? 1 : 0);
        putText(out, l->note);
        if (l->answer == 1) {
            putBytes(out, l->level);
            putBytes(out, l->player);
        }
    } else if (const auto* s = std::get_if<RecordedSave>(&event)) {
        out += static_cast<char>(kSave);
        out += static_cast<char>(s->answer == 1 ? 1 : 0);
        putText(out, s->note);
    } else if (const auto* end = std::get_if<RecordedEnd>(&event)) {
        out += static_cast<char>(kEnd);
        // Only the low eight bits are kept, as the format has one byte for the code.
        out += static_cast<char>(end->exitCode & 0xFF);
    } else if (const auto* lock = std::get_if<RecordedFolderLock>(&event)) {
        out += static_cast<char>(kLock);
        out += static_cast<char>(lock->busy ? 1 : 0);
    } else if (std::holds_alternative<RecordedHungUp>(event)) {
        out += static_cast<char>(kHungUp);
    }
}

// The checks go from the outside in, and each relies on those before it: magic, header length,
// header checksum, version, blocks, inflation, events.
RecordingOrError parseRecording(std::string_view file, std::string_view name) {
    const std::string called(name);
    const auto refused = [&](std::string_view why) {
        return RecordingOrError{std::nullopt, called + std::string(why)};
    };
    // A file shorter than the magic that matches its start is called cut short; an empty one is
    // called no recording at all.
    if (file.size() < kRecordingMagic.size() || file.substr(0, kRecordingMagic.size()) != kRecordingMagic)
        return refused(file.size() < kRecordingMagic.size() && kRecordingMagic.starts_with(file) && !file.empty()
                           ? " is cut short: it ends inside its header."
                           : " is not a Gravemire recording.");
    if (file.size() < kRecordingHeaderSize) return refused(" is cut short: it ends inside its header.");
    // Checked before the version is looked at, so that a damaged version number isn't reported as
    // a newer program's file.
    if (crc32Of(file.substr(0, 16)) != u32At(file, 16)) return refused(" is damaged: its header does not check out.");
    // The version follows the 8 bytes of magic, low byte first; the seed is at 10, the compression
    // at 14, a zero at 15 and the checksum at 16.
    const std::uint16_t version =
        static_cast<std::uint16_t>(static_cast<std::uint8_t>(file[8]) | static_cast<std::uint8_t>(file[9]) << 8);
    if (version > kRecordingVersion)
        return refused(" was made by a newer Gravemire (recording version " + std::to_string(version) +
                       "); this one reads version " + std::to_string(kRecordingVersion) + ".");
    if (version == 0 || static_cast<std::uint8_t>(file[14]) != kDeflate || file[15] != 0)
        return refused(" is damaged: its header does not check out.");

    Recording recording;
    recording.version = version;
    recording.seed = u32At(file, 10);
    // The blocks' bytes are one deflate stream, inflated once they all check out.
    std::string deflated;
    // Where the last block's bytes begin in the joined stream. A finished stream must reach past
    // this point, so a last block that adds no bytes is refused.
    std::size_t lastBlockFrom = 0;
    std::size_t at = kRecordingHeaderSize;
    // Each pass takes one block of 5 + length + 4 bytes, so one that holds 100 bytes moves the
    // position on by 109.
    while (at < file.size()) {
        if (recording.finished) return refused(" is damaged: there are bytes after its end.");
        // The kind and the length take five bytes, and both are read below. This also keeps the
        // subtraction of 5 further down from wrapping around.
        if (file.size() - at < 5) return refused(" is cut short: it ends inside a block.");
        const char kind = file[at];
        if (kind != kMoreBlock && kind != kLastBlock) return refused(" is damaged: a block does not check out.");
        const std::uint32_t length = u32At(file, at + 1);
        if (length > kLargestBlock) return refused(" is damaged: a block does not check out.");
        if (file.size() - at - 5 < std::size_t{length} + 4) return refused(" is cut short: it ends inside a block.");
        // The checksum covers the kind and the length as well, so a block whose 'D' was changed to
        // 'F' doesn't pass.
        const std::string_view block = file.substr(at, 5 + std::size_t{length});
        if (crc32Of(block) != u32At(file, at + 5 + length)) return refused(" is damaged: a block does not check out.");
        // Comes from the block's kind alone; an end event among the events doesn't set it.
        recording.finished = kind == kLastBlock;
        lastBlockFrom = deflated.size();
        deflated += block.substr(5);
        at += 5 + std::size_t{length} + 4;
    }
    std::string events;
    const Inflated inflated = inflateRaw(deflated, events, kLargestEvents);
    // A finished file's stream ends in its last block, exactly at the end; a
    // file cut short holds a stream that has not ended.
    const bool inflates = recording.finished ? inflated.end == InflateEnd::Ended && inflated.used == deflated.size() &&
                                                   inflated.used > lastBlockFrom
                                             : inflated.end == InflateEnd::CutShort;
    if (!inflates) return refused(" is damaged: its data does not inflate.");
    EventReader reader(events, version);
    std::uint64_t empties = 0;
    while (!reader.done()) {
        std::optional<RecordedEvent> e = reader.next();
        if (!e) return refused(" is damaged: an event does not read.");
        // Only runs are added up. The empty looks inside key tokens are at most two each, so the
        // limit on events bounds them too.
        if (const auto* run = std::get_if<RecordedEmpties>(&*e)) empties += run->count;
        // Tested before the event is stored, so exactly kMostEvents of them are still accepted.
        if (empties > kMostEmpties || recording.events.size() >= kMostEvents)
            return refused(" is damaged: it holds more than any game reaches.");
        // Must be asked before the event is moved into the list.
        const bool end = std::holds_alternative<RecordedEnd>(*e);
        recording.events.push_back(std::move(*e));
        if (end && !reader.done()) return refused(" is damaged: there are events after its end.");
    }
    return {std::move(recording), {}};
}

RecordingOrError readRecordingFile(const std::string& path) {
    std::error_code error;
    std::ifstream file(path, std::ios::binary);
    if (!file) return {std::nullopt, "cannot read the recording " + path + ": " + std::strerror(errno) + "."};
    // The size is found by going to the end of the file; a position below zero means that this
    // failed.
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    if (size < 0) return {std::nullopt, "cannot read the recording " + path + ": it is not a file."};
    // Refused before the buffer is made, so a huge file never takes up memory.
    if (static_cast<std::size_t>(size) > kLargestBlock)
        return {std::nullopt, "the recording " + path + " is too big to be a Gravemire recording."};
    file.seekg(0);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!file.read(bytes.data(), size)) return {std::nullopt, "cannot read the recording " + path + "."};
    // The name passed on starts the sentence of any refusal, as in "the recording x.grvrec is
    // damaged: ...".
    return parseRecording(bytes, "the recording " + path);
}

std::string BlockWriter::header(std::uint32_t seed) {
    std::string h(kRecordingMagic);
    putU16(h, kRecordingVersion);
    putU32(h, seed);
    h += static_cast<char>(kDeflate);
    h += '\0';
    // Must come last: it covers the 8 + 2 + 4 + 1 + 1 = 16 bytes gathered so far, and
    // parseRecording checks the same 16.
    putU32(h, crc32Of(h));
    return h;
}

std::string recordingBlock(std::string_view deflated, bool last) {
    std::string out(1, last ? kLastBlock : kMoreBlock);
    putU32(out, static_cast<std::uint32_t>(deflated.size()));
    out += deflated;
    // Taken over everything gathered so far, which is the stretch that parseRecording checks;
    // bytes added before this line would be covered as well.
    putU32(out, crc32Of(out));
    return out;
}

std::string recordingFileOf(std::uint32_t seed, std::string_view deflatedEvents) {
    // The stream given must have ended, as parseRecording refuses a last block whose stream is
    // still open.
    return BlockWriter::header(seed) + recordingBlock(deflatedEvents, true);
}
