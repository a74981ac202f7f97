#include "play/note_groups.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <type_traits>
#include <utility>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "play/json_out.hpp"
#include "play/song_blocks.hpp"

namespace {

// allocate_shared asks this for its control block, and gets room for the
// tail after it as well, so that the block is one allocation.
template <class T>
struct TailAllocator {
    using value_type = T;
    size_t tailBytes = 0;
    std::byte** tail = nullptr;  // where the room is: set by allocate, unread after

    TailAllocator(size_t bytes, std::byte** out) : tailBytes(bytes), tail(out) {}
    template <class U>
    TailAllocator(const TailAllocator<U>& other) : tailBytes(other.tailBytes), tail(other.tail) {}
    static size_t Head(size_t n) {
        constexpr size_t a = alignof(std::max_align_t);
        return (n * sizeof(T) + a - 1) / a * a;
    }
    T* allocate(size_t n) {
        auto* block = static_cast<std::byte*>(song_blocks::Take(Head(n) + tailBytes));
        *tail = block + Head(n);
        return reinterpret_cast<T*>(block);
    }
    void deallocate(T* p, size_t n) noexcept { song_blocks::Give(p, Head(n) + tailBytes); }
    template <class U>
    bool operator==(const TailAllocator<U>& other) const {
        return tailBytes == other.tailBytes;
    }
};

size_t RoundUp(size_t bytes) {
    constexpr size_t a = alignof(std::max_align_t);
    return (bytes + a - 1) / a * a;
}

// A song's groups and what they point at, in one allocation: this header,
// then (MIDI sound) the sorted order and the filler main notes, then the
// slots. The groups' records hand out shared records through self.
template <class Slot>
struct GroupBlock {
    std::weak_ptr<const void> self;
    std::shared_ptr<const void> records;  // keeps the song's notes alive
    Slot* slots = nullptr;
    size_t built = 0;  // slots constructed

    GroupBlock() = default;
    GroupBlock(const GroupBlock&) = delete;
    GroupBlock& operator=(const GroupBlock&) = delete;
    ~GroupBlock() { std::destroy_n(slots, built); }
};

// A group that sounds notes, with its notes out of line.
struct SoundingGroup {
    NoteGroup group;
    NoteSpan notes;

    SoundingGroup() = default;
    // The span is made in place: neither copied nor moved.
    SoundingGroup(NoteData* const* first, size_t count, const std::weak_ptr<const void>* keeper)
        : notes(NoteSpan::Held(first, count, keeper)) {}
};

// Time as an unsigned key in the order of the floats, -0 and +0 alike.
uint32_t TimeKey(float time) {
    if (time == 0.0f) time = 0.0f;
    uint32_t bits;
    std::memcpy(&bits, &time, sizeof bits);
    return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
}

// Pairs of (key, place) hold the key in the high 32 bits. The places rise and
// are unique, so any sort of the pairs is a stable sort on the keys.
uint32_t KeyOf(uint64_t pair) { return static_cast<uint32_t>(pair >> 32); }

// One stable counting pass: src's n pairs to dst in the order of digit(pair),
// where count holds the tally of each digit (and is used up).
template <class Digit>
void CountingPass(const uint64_t* src, uint64_t* dst, size_t n, std::span<uint32_t> count, Digit digit) {
    uint32_t sum = 0;
    for (auto& c : count) {
        const uint32_t here = c;
        c = sum;
        sum += here;
    }
    // Moved four at a time: the four digits' counts are read before any is
    // written, and pairs of one digit among the four are told apart by
    // comparing digits. One at a time, runs of one digit (a chord's notes)
    // would each read the count the pair before had just written, and each
    // read would wait on the writes before it.
    uint32_t* const at = count.data();
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const uint64_t v0 = src[i], v1 = src[i + 1], v2 = src[i + 2], v3 = src[i + 3];
        const uint32_t d0 = digit(v0), d1 = digit(v1), d2 = digit(v2), d3 = digit(v3);
        const uint32_t p0 = at[d0];
        const uint32_t p1 = at[d1] + (d1 == d0);
        const uint32_t p2 = at[d2] + (d2 == d0) + (d2 == d1);
        const uint32_t p3 = at[d3] + (d3 == d0) + (d3 == d1) + (d3 == d2);
        dst[p0] = v0;
        dst[p1] = v1;
        dst[p2] = v2;
        dst[p3] = v3;
        // In order, so that a digit keeps the count after its last pair.
        at[d0] = p0 + 1;
        at[d1] = p1 + 1;
        at[d2] = p2 + 1;
        at[d3] = p3 + 1;
    }
    for (; i < n; ++i) {
        const uint64_t v = src[i];
        dst[at[digit(v)]++] = v;
    }
}

// An LSD radix sort of pairs on Passes digits of Width bits of the key,
// lowest first.
template <int Width, int Passes>
struct Radix {
    static constexpr uint32_t kMask = (1u << Width) - 1;
    static uint32_t Digit(uint64_t pair, int d) { return (KeyOf(pair) >> (Width * d)) & kMask; }

    std::array<std::array<uint32_t, 1u << Width>, Passes> counts{};

    // Every pair is counted once before Sort.
    void Count(uint64_t pair) {
        for (int d = 0; d < Passes; ++d) ++counts[d][Digit(pair, d)];
    }

    // The n counted pairs of src sorted, in src or in dst (as long): the one returned.
    uint64_t* Sort(uint64_t* src, uint64_t* dst, size_t n) {
        for (int d = 0; d < Passes; ++d) {
            // A digit every key shares moves nothing.
            if (counts[d][Digit(src[0], d)] == n) continue;
            CountingPass(src, dst, n, counts[d], [d](uint64_t v) { return Digit(v, d); });
            std::swap(src, dst);
        }
        return src;
    }
};

// On all 32 bits of the key, in place; scratch must be as long.
void RadixSort(uint64_t* first, uint64_t* last, uint64_t* scratch) {
    const auto n = static_cast<size_t>(last - first);
    Radix<11, 3> radix;
    for (size_t i = 0; i < n; ++i) radix.Count(first[i]);
    const uint64_t* sorted = radix.Sort(first, scratch, n);
    if (sorted != first) std::copy(sorted, sorted + n, first);
}

// One track's pairs. A track lists its notes by their note-offs, which is
// nearly by their starts, so an insertion sort takes about one step a note;
// a budget keeps a shuffled track from going quadratic.
void SortRun(uint64_t* first, uint64_t* last, uint64_t* scratch) {
    const auto n = static_cast<size_t>(last - first);
    if (n < 2) return;
    size_t budget = 8 * n + 64;
    // The pair before is kept in a register: read back from memory, a pair
    // just written would hold up the next comparison, and a pair in order
    // (most of them) is not written at all.
    uint64_t before = *first;
    for (uint64_t* i = first + 1; i < last; ++i) {
        const uint64_t v = *i;
        if (v > before) [[likely]] {
            before = v;
            continue;
        }
        // Pairs are unique: v is below the pair before, which moves up, and
        // stays the largest so far.
        uint64_t* j = i;
        *j = before;
        --j;
        for (; j > first && *(j - 1) > v; --j) {
            *j = *(j - 1);
            if (--budget == 0) {
                *(j - 1) = v;  // still a permutation of the pairs
                if (n < 16384) {
                    std::sort(first, last);
                } else {
                    RadixSort(first, last, scratch);
                }
                return;
            }
        }
        *j = v;
    }
}

// Two buffers of at least n pairs, kept for the next song.
std::pair<uint64_t*, uint64_t*> PairBuffers(size_t n) {
    thread_local std::vector<uint64_t> front, back;
    if (front.size() < n) {
        front.resize(n);
        back.resize(n);
    }
    return {front.data(), back.data()};
}

// The n pairs of (time key, place) that fill writes, ordered by key, equal
// keys in the order of their places, which must rise and be unique. runs
// splits the positions into the tracks, each sorted on its own and then
// merged (runs is used up). The positions make every pair unique, so any sort
// of the pairs is a stable sort of the notes. The buffers are kept for the
// next song.
template <class Fill>
std::span<uint64_t> StableOrder(size_t n, Fill fill, std::vector<size_t>& runs) {
    auto [src, dst] = PairBuffers(n);
    fill(src);
    for (size_t r = 0; r + 1 < runs.size(); ++r) SortRun(src + runs[r], src + runs[r + 1], dst + runs[r]);
    while (runs.size() > 2) {
        size_t kept = 1;
        for (size_t r = 0; r + 1 < runs.size(); r += 2) {
            const size_t end = r + 2 < runs.size() ? runs[r + 2] : runs[r + 1];
            std::merge(src + runs[r], src + runs[r + 1], src + runs[r + 1], src + end, dst + runs[r]);
            runs[kept++] = end;
        }
        runs.resize(kept);
        std::swap(src, dst);
    }
    return {src, n};
}

// The song's notes in (time, place) order as pairs of (start tick << 32 |
// place << 1 | short), short when the note lasts at most shortLimit ticks,
// or nothing when the reader's start ticks cannot give it. One tempo holds
// for the whole song, and below 2^23 ticks a later start is always a later
// time (t * tickDuration rounds to strictly rising floats), so a stable sort
// on the ticks, with the pairs filled in place order, gives the order without
// comparing notes. The records may have been changed since they were read:
// ticked says whether each one's time is still its start tick times
// tickDuration, as the reader wrote it. Only then do the ticks alone stand
// for the times; otherwise the order must be checked (InTimeOrder).
constexpr size_t kBucketed = 1u << 16;

struct TickOrdered {
    std::span<uint64_t> pairs;
    bool ticked = false;
};

NoteData* PlaceOf(NoteData* base, uint64_t pair) { return base + (static_cast<uint32_t>(pair) >> 1); }

TickOrdered TickOrder(const MidiData& midi, const NoteData* base, size_t total, float tickDuration, int shortLimit) {
    if (total < 2) return {};
    auto [src, dst] = PairBuffers(total);
    const bool bucketed = total <= kBucketed;
    Radix<8, 3> radix;  // when not bucketed, for ticks below 2^23 (checked below)
    uint32_t lo = UINT32_MAX, hi = 0;
    // A normal tick length keeps every time below 2^23 ticks finite and normal.
    bool ticked = tickDuration >= std::numeric_limits<float>::min() && tickDuration <= 1e30f;
    size_t k = 0;
    for (const auto& track : *midi.tracks) {
        if (!track.notes || track.notes->size() <= 9) continue;
        const uint32_t* ticks = track.notes->startTicks();
        if (!ticks) return {};
        const NoteData* records = track.notes->run();
        const auto place = static_cast<uint64_t>(records - base);
        if (place + track.notes->size() > INT32_MAX) return {};
        for (size_t i = 0; i < track.notes->size(); ++i) {
            const uint32_t tick = ticks[i];
            lo = std::min(lo, tick);
            hi = std::max(hi, tick);
            // Ticks past 2^23 are turned away below, whatever this gives.
            ticked &= records[i].timeAppear == static_cast<float>(static_cast<int32_t>(tick)) * tickDuration;
            const uint64_t pair = static_cast<uint64_t>(tick) << 32 | (place + i) << 1 |
                                  static_cast<uint64_t>(records[i].totalTick <= shortLimit);
            if (!bucketed) radix.Count(pair);
            src[k++] = pair;
        }
    }
    if (hi >> 23) return {};
    if (bucketed) {
        // A track is nearly in order already (it lists its notes by their
        // ends), so a pass on the ticks' top bits into about a bucket a note
        // leaves an insertion sort little to do.
        const int shift = std::max(0, static_cast<int>(std::bit_width(hi - lo)) - static_cast<int>(std::bit_width(total)));
        thread_local std::vector<uint32_t> counts;
        counts.assign(((hi - lo) >> shift) + 1, 0);
        const auto bucket = [lo, shift](uint64_t v) { return (KeyOf(v) - lo) >> shift; };
        for (size_t i = 0; i < total; ++i) ++counts[bucket(src[i])];
        CountingPass(src, dst, total, counts, bucket);
        std::swap(src, dst);
        SortRun(src, src + total, dst);
    } else {
        src = radix.Sort(src, dst, total);
    }

    return {{src, total}, ticked};
}

// Whether notes are in strictly rising (time, place) order: the one order the
// sort and merge give. A NaN time fails it, so the check may be too strict,
// never too lax.
class InTimeOrder {
  public:
    void Next(const NoteData* note) {
        const float time = note->timeAppear;
        rising_ &= (time > time_) | ((time == time_) & (note > note_));
        time_ = time;
        note_ = note;
    }
    bool rising() const { return rising_; }

  private:
    float time_ = -std::numeric_limits<float>::infinity();
    const NoteData* note_ = nullptr;
    bool rising_ = true;
};

// A group as gathered: its first note in time order, its main note's time,
// its earliest time, and whether any of its notes is short.
struct Gathered {
    uint32_t first;  // a song's notes are counted in 32 bits (see GroupSongNotes)
    float main, earliest;
    bool hasShort;
};

// Gathering the ticked pairs of TickOrder, whose times are their ticks times
// tickDuration and so rise and are never negative: every group's main note
// and earliest note is its first. The pairs become the notes' places in kept,
// which may be the pairs themselves. Gives the count of groups.
size_t GatherTicked(const uint64_t* pairs, size_t total, NoteData* base, float tickDuration, float window,
                    Gathered* out, uint64_t* kept) {
    size_t count = 0;
    uint32_t first = 0;
    bool hasShort = false;
#if defined(__SSE2__)
    const __m128 length = _mm_set_ss(tickDuration);
    const __m128 win = _mm_set_ss(window);
    // As for sorted notes: a NaN first time begins the first group, whatever the window.
    __m128 t0 = _mm_set_ss(std::numeric_limits<float>::quiet_NaN());
    for (size_t i = 0; i < total; ++i) {
        const uint64_t v = pairs[i];
        kept[i] = std::bit_cast<uint64_t>(PlaceOf(base, v));
        const __m128 t = _mm_mul_ss(_mm_cvtsi32_ss(_mm_setzero_ps(), static_cast<int>(v >> 32)), length);
        const __m128 begins = _mm_cmpnle_ss(_mm_sub_ss(t, t0), win);
        t0 = _mm_or_ps(_mm_and_ps(begins, t), _mm_andnot_ps(begins, t0));
        const uint32_t b = static_cast<uint32_t>(_mm_movemask_ps(begins)) & 1;
        first = b ? static_cast<uint32_t>(i) : first;
        hasShort = (!b & hasShort) | static_cast<bool>(v & 1);
        count += b;
        const float time = _mm_cvtss_f32(t0);
        out[count - 1] = {first, time, time, hasShort};
    }
#else
    float t0 = 0.0f;
    for (size_t i = 0; i < total; ++i) {
        const uint64_t v = pairs[i];
        kept[i] = std::bit_cast<uint64_t>(PlaceOf(base, v));
        const float t = static_cast<float>(static_cast<int>(v >> 32)) * tickDuration;
        const bool b = (i == 0) | !(t - t0 <= window);
        t0 = b ? t : t0;
        first = b ? static_cast<uint32_t>(i) : first;
        hasShort = (!b & hasShort) | static_cast<bool>(v & 1);
        count += b;
        out[count - 1] = {first, t0, t0, hasShort};
    }
#endif
    return count;
}

// noteAt(i) is the i-th note in time order; records keeps the notes alive.
// With order, the notes are checked to be in time order on the way, and
// nothing is built when they are not. With kept (total long), each note is
// kept there once read, so that noteAt(i) is called once (it may read kept[i]).
// With tickedBase, kept holds the ticked pairs of TickOrder, of records
// from tickedBase on, and noteAt is not called for the gathering.
template <class NoteAt>
NoteGroupList BuildMidiGroups(size_t total, NoteAt noteAt, std::shared_ptr<const void> records, int tickPerTile,
                              float tickDuration, InTimeOrder* order = nullptr, uint64_t* kept = nullptr,
                              NoteData* tickedBase = nullptr) {
    static_assert(sizeof(NoteData*) == sizeof(uint64_t));
    tickPerTile = TickPerTileOrDefault(tickPerTile);
    const float window = tickDuration * static_cast<float>(tickPerTile) * 0.8f;
    const int shortLimit = tickPerTile / 2;

    // Gathering: sorted input makes each chord a run from the first remaining
    // note. Each note either joins the open group or begins the next, so the
    // loop keeps the open group's figures in locals and writes them out on
    // every note, with no inner loop whose end a song makes unpredictable.
    if (total > UINT32_MAX) throw std::length_error("more notes than a song can hold");
    // Room for a group per note, kept for the next song; left uninitialised,
    // so that only the pages the groups use are ever touched.
    thread_local std::unique_ptr<Gathered[]> gathered;
    thread_local size_t room = 0;
    if (room < total) {
        gathered = std::make_unique_for_overwrite<Gathered[]>(total);
        room = total;
    }
    Gathered* const out = gathered.get();
    size_t count = 0;
    // The order check is held in a local: through the pointer, its figures
    // would go through memory on every note (the stores into out may alias it).
    InTimeOrder check;
    auto gather = [&](auto keep, auto checked) {
#if defined(__SSE2__)
        // Whether a note begins a group is decided by float masks, not a
        // branch: songs begin a group on about every other note, in no
        // pattern a predictor learns. t0 starts as NaN, so the first note
        // always begins one, whatever the window.
        const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
        const __m128 win = _mm_set_ss(window);
        const __m128 zero = _mm_setzero_ps();
        __m128 t0 = _mm_set_ss(std::numeric_limits<float>::quiet_NaN());
        __m128 main = zero, earliest = zero;
        uint32_t first = 0;
        bool hasShort = false;
        for (size_t i = 0; i < total; ++i) {
            NoteData* const at = noteAt(i);
            if constexpr (decltype(keep)::value) kept[i] = std::bit_cast<uint64_t>(at);
            if constexpr (decltype(checked)::value) check.Next(at);
            const NoteData& note = *at;
            const __m128 t = _mm_load_ss(&note.timeAppear);
            // As NoteData::IsSameTimeAppear(t0, window): a NaN begins a group.
            // Times checked to rise need no absolute value: t - t0 is then 0 or
            // more (or NaN, as with it), and -0 compares as 0.
            __m128 gap = _mm_sub_ss(t, t0);
            if constexpr (!decltype(checked)::value) gap = _mm_and_ps(gap, absMask);
            const __m128 begins = _mm_cmpnle_ss(gap, win);
            const auto pick = [&](__m128 mask, __m128 old) { return _mm_or_ps(_mm_and_ps(mask, t), _mm_andnot_ps(mask, old)); };
            t0 = pick(begins, t0);
            // The main note starts at -1 and takes any time that is earlier, or any when negative.
            main = pick(_mm_or_ps(begins, _mm_or_ps(_mm_cmplt_ss(main, zero), _mm_cmplt_ss(t, main))), main);
            earliest = pick(_mm_or_ps(begins, _mm_cmplt_ss(t, earliest)), earliest);  // std::min
            const uint32_t b = static_cast<uint32_t>(_mm_movemask_ps(begins)) & 1;
            first = b ? static_cast<uint32_t>(i) : first;
            hasShort = (!b & hasShort) | (note.totalTick <= shortLimit);
            count += b;
            out[count - 1] = {first, _mm_cvtss_f32(main), _mm_cvtss_f32(earliest), hasShort};
        }
#else
        uint32_t first = 0;
        float t0 = 0.0f, main = 0.0f, earliest = 0.0f;
        bool hasShort = false;
        for (size_t i = 0; i < total; ++i) {
            NoteData* const at = noteAt(i);
            if constexpr (decltype(keep)::value) kept[i] = std::bit_cast<uint64_t>(at);
            if constexpr (decltype(checked)::value) check.Next(at);
            const NoteData& note = *at;
            const float t = note.timeAppear;
            // As NoteData::IsSameTimeAppear(t0, window). The first note always
            // joins, so a window that is negative or NaN still moves on.
            const bool begins = (i == 0) | !(std::fabs(t - t0) <= window);
            t0 = begins ? t : t0;
            first = begins ? static_cast<uint32_t>(i) : first;
            // The main note starts at -1 and takes any time that is earlier, or any when negative.
            main = (begins | (main < 0.0f) | (main > t)) ? t : main;
            earliest = (begins | (t < earliest)) ? t : earliest;  // std::min
            hasShort = (!begins & hasShort) | (note.totalTick <= shortLimit);
            count += begins;
            out[count - 1] = {first, main, earliest, hasShort};
        }
#endif
    };
    using Yes = std::true_type;
    using No = std::false_type;
    if (tickedBase) {
        count = GatherTicked(kept, total, tickedBase, tickDuration, window, out, kept);
    } else if (kept) {
        order ? gather(Yes{}, Yes{}) : gather(Yes{}, No{});
    } else {
        order ? gather(No{}, Yes{}) : gather(No{}, No{});
    }
    if (order) {
        *order = check;
        if (!order->rising()) return {};
    }
    auto groupSize = [&](size_t i) { return (i + 1 < count ? out[i + 1].first : total) - out[i].first; };

    // Silent twins after every group with a short note but the last.
    size_t twins = 0;
    for (size_t i = 0; i + 1 < count; ++i) twins += out[i].hasShort;
    const size_t orderBytes = RoundUp(total * sizeof(NoteData*));
    const size_t mainBytes = RoundUp(count * sizeof(NoteData));
    std::byte* tail = nullptr;
    auto block = std::allocate_shared<GroupBlock<SoundingGroup>>(TailAllocator<GroupBlock<SoundingGroup>>(
        orderBytes + mainBytes + (count + twins) * sizeof(SoundingGroup), &tail));
    block->records = std::move(records);
    block->self = block;
    const std::weak_ptr<const void>* keeper = &block->self;
    auto** ordered = reinterpret_cast<NoteData**>(tail);
    if (kept) {
        std::memcpy(ordered, kept, total * sizeof(NoteData*));
    } else {
        for (size_t i = 0; i < total; ++i) ordered[i] = noteAt(i);
    }

    // Filler main notes; each tile reaches to the next group, the last keeps one step.
    auto* mains = reinterpret_cast<NoteData*>(tail + orderBytes);
    for (size_t i = 0; i < count; ++i) {
        NoteData& main = *new (&mains[i]) NoteData;
        main.pitch = 60;
        main.volume = 1.0f;
        main.timeAppear = out[i].main;
        if (i + 1 < count) {
            main.duration = out[i + 1].main - out[i].main;
            main.totalTick = RoundHalfEvenToInt(main.duration / tickDuration);
        } else {
            main.totalTick = tickPerTile;
            main.duration = static_cast<float>(tickPerTile) * tickDuration;
        }
    }

    auto* slots = reinterpret_cast<SoundingGroup*>(tail + orderBytes + mainBytes);
    block->slots = slots;
    for (size_t i = 0; i < count; ++i) {
        const Gathered& g = out[i];
        SoundingGroup& slot = *new (&slots[block->built]) SoundingGroup(ordered + g.first, groupSize(i), keeper);
        ++block->built;
        slot.group.notes = GroupNotes::Borrowed(&slot.notes);
        slot.group.mainNote = MainNote::Held(&mains[i], keeper);
        slot.group.timeAppearGroup = g.earliest;
        if (g.hasShort && i + 1 < count) {
            SoundingGroup& twin = *new (&slots[block->built]) SoundingGroup;
            ++block->built;
            twin.group.notes = GroupNotes::Borrowed(&twin.notes);
            twin.group.mainNote = MainNote::Held(&mains[i], keeper);
            twin.group.timeAppearGroup = mains[i].timeAppear;
        }
    }
    const size_t built = block->built;
    return NoteGroupList::Block(std::move(block), &slots[0].group, built, sizeof(SoundingGroup));
}

// One group per note; noteAt(i) is the i-th note in time order, kept alive by records.
template <class NoteAt>
NoteGroupList BuildBackingGroups(size_t count, NoteAt noteAt, std::shared_ptr<const void> records) {
    std::byte* tail = nullptr;
    auto block = std::allocate_shared<GroupBlock<NoteGroup>>(
        TailAllocator<GroupBlock<NoteGroup>>(count * sizeof(NoteGroup), &tail));
    block->records = std::move(records);
    block->self = block;
    auto* slots = reinterpret_cast<NoteGroup*>(tail);
    block->slots = slots;
    for (size_t i = 0; i < count; ++i) {
        NoteGroup& group = *new (&slots[block->built]) NoteGroup;
        ++block->built;
        group.mainNote = MainNote::Held(noteAt(i), &block->self);
    }
    return NoteGroupList::Block(std::move(block), slots, count, sizeof(NoteGroup));
}

}  // namespace

GroupNotes& GroupNotes::operator=(const GroupNotes& other) {
    // A copy owns its span: it may outlive the block the other one points into.
    if (this != &other) {
        if (other.bits_) {
            *this = NoteSpan(*other.span());
        } else {
            reset();
        }
    }
    return *this;
}

GroupNotes& GroupNotes::operator=(NoteSpan span) {
    if (owned()) {
        *this->span() = std::move(span);
    } else {
        bits_ = reinterpret_cast<uintptr_t>(new NoteSpan(std::move(span))) | 1;
    }
    return *this;
}

NoteSpan& GroupNotes::emplace() {
    *this = NoteSpan();
    return *span();
}

GroupNotes GroupNotes::Borrowed(NoteSpan* span) {
    GroupNotes notes;
    notes.bits_ = reinterpret_cast<uintptr_t>(span);
    return notes;
}

void GroupNotes::Free() {
    delete span();
}

MainNote& MainNote::operator=(const MainNote& other) {
    if (this == &other) return *this;
    // A copy may outlive the block that holds the record.
    own_ = other.shared();
    note_ = other.note_;
    keeper_ = nullptr;
    return *this;
}

std::shared_ptr<NoteData> MainNote::shared() const {
    if (own_ || !keeper_) return own_ ? own_ : std::shared_ptr<NoteData>(std::shared_ptr<NoteData>(), note_);
    return std::shared_ptr<NoteData>(keeper_->lock(), note_);
}

NoteGroupList::NoteGroupList(std::initializer_list<std::shared_ptr<NoteGroup>> groups) {
    entries_.reserve(groups.size());
    for (const auto& group : groups) push_back(group);
}

NoteGroupList NoteGroupList::Block(std::shared_ptr<const void> keep, NoteGroup* first, size_t count, size_t stride) {
    NoteGroupList list;
    list.block_ = std::move(keep);
    list.blockFirst_ = first;
    list.blockCount_ = count;
    list.blockStride_ = stride;
    return list;
}

GroupRef NoteGroupList::at(size_t i) const {
    if (i >= size()) throw std::out_of_range("NoteGroupList::at");
    return (*this)[i];
}

void NoteGroupList::Unpack() {
    if (!entries_.empty() || blockCount_ == 0) return;
    entries_.reserve(blockCount_ + 1);
    const uint32_t keep = Keep(block_);
    auto* first = reinterpret_cast<std::byte*>(blockFirst_);
    for (size_t i = 0; i < blockCount_; ++i)
        entries_.push_back({reinterpret_cast<NoteGroup*>(first + i * blockStride_), keep});
    block_.reset();
    blockFirst_ = nullptr;
    blockCount_ = blockStride_ = 0;
}

uint32_t NoteGroupList::Keep(const std::shared_ptr<const void>& keep) {
    // Groups added in turn mostly come from one holder.
    if (keeps_.empty() || keeps_.back().owner_before(keep) || keep.owner_before(keeps_.back())) keeps_.push_back(keep);
    return static_cast<uint32_t>(keeps_.size() - 1);
}

void NoteGroupList::push_back(std::shared_ptr<NoteGroup> group) {
    Unpack();
    if (!group) return push_back(nullptr);
    NoteGroup* raw = group.get();
    entries_.push_back({raw, Keep(std::move(group))});
}

void NoteGroupList::push_back(const GroupRef& group) {
    push_back(group.shared());
}

void NoteGroupList::push_back(std::nullptr_t) {
    Unpack();
    entries_.push_back({nullptr, 0});
}

void NoteGroupList::pop_back() {
    Unpack();
    entries_.pop_back();
}

void NoteGroupList::clear() {
    *this = NoteGroupList();
}

bool operator==(const NoteGroupList& a, const NoteGroupList& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].get() != b[i].get()) return false;
    return true;
}

NoteGroup::NoteGroup(bool needNewListNotes) {
    if (needNewListNotes) notes.emplace();
}

void NoteGroup::AddMainNote(std::shared_ptr<NoteData> note) {
    mainNote = std::move(note);
}

std::shared_ptr<NoteGroup> NoteGroup::CloneSilence(std::shared_ptr<NoteData> mainNote) {
    auto twin = std::make_shared<NoteGroup>(true);
    twin->timeAppearGroup = mainNote ? mainNote->timeAppear : 0.0f;
    twin->mainNote = std::move(mainNote);
    return twin;
}

int TickPerTileOrDefault(int tickPerTile) {
    return tickPerTile > 0 ? tickPerTile : kDefaultTickPerTile;
}

void SortNotesByTime(NoteList& notes) {
    std::vector<size_t> runs = {0, notes.size()};
    auto order = StableOrder(
        notes.size(),
        [&](uint64_t* pairs) {
            for (size_t i = 0; i < notes.size(); ++i)
                pairs[i] = static_cast<uint64_t>(TimeKey(notes[i]->timeAppear)) << 32 | i;
        },
        runs);
    NoteList sorted;
    sorted.reserve(notes.size());
    for (uint64_t v : order) sorted.push_back(std::move(notes[static_cast<uint32_t>(v)]));
    notes.swap(sorted);
}

NoteGroupList GroupMidiNotes(const NoteList& sortedNotes, int tickPerTile, float tickDuration) {
    if (sortedNotes.empty()) return {};
    auto records = std::make_shared<NoteList>(sortedNotes);
    NoteList& notes = *records;
    return BuildMidiGroups(
        notes.size(), [&](size_t i) { return notes[i].get(); }, std::move(records), tickPerTile, tickDuration);
}

NoteGroupList GroupBackingTrackNotes(const NoteList& sortedNotes) {
    if (sortedNotes.empty()) return {};
    auto records = std::make_shared<NoteList>(sortedNotes);
    NoteList& notes = *records;
    return BuildBackingGroups(notes.size(), [&](size_t i) { return notes[i].get(); }, std::move(records));
}

NoteGroupList GroupSongNotes(const MidiData& midi, int tickPerTile, bool midiSound) {
    // A song read by Midi2Notes keeps its tracks one after another in one
    // block: its notes are sorted by their place in it. Anything else takes
    // the long way.
    const std::shared_ptr<const void>* owner = nullptr;
    NoteData* base = nullptr;
    const NoteData* end = nullptr;
    bool oneBlock = true;
    thread_local std::vector<size_t> runs;
    runs.assign(1, 0);
    if (midi.tracks) {
        for (const auto& track : *midi.tracks) {
            if (!track.notes || track.notes->size() <= 9) continue;
            const NoteSpan& notes = *track.notes;
            const auto& own = notes.owner();
            NoteData* first = notes.run();
            if (!owner) {
                owner = &own;
                base = first;
                end = first;
            }
            if (!first || first < end || owner->owner_before(own) || own.owner_before(*owner) ||
                static_cast<size_t>(first - base) + notes.size() > UINT32_MAX) {
                oneBlock = false;
                break;
            }
            end = first + notes.size();
            runs.push_back(runs.back() + notes.size());
        }
    }
    if (!oneBlock || (owner && !*owner)) {
        NoteList notes = midi.CombieTrack();
        SortNotesByTime(notes);
        return midiSound ? GroupMidiNotes(notes, tickPerTile, midi.tickDuration) : GroupBackingTrackNotes(notes);
    }

    // Pairs of (time, place in the block): the merged list's order on ties.
    const size_t total = runs.back();
    if (total == 0) return {};
    const std::shared_ptr<const void> records = *owner;
    auto byPairs = [base](std::span<uint64_t> order) {
        return [base, order](size_t i) { return base + static_cast<uint32_t>(order[i]); };
    };
    const TickOrdered ticked =
        TickOrder(midi, base, total, midi.tickDuration, TickPerTileOrDefault(tickPerTile) / 2);
    if (ticked.pairs.size() == total) {
        const std::span<uint64_t> pairs = ticked.pairs;
        auto byTicked = [base, pairs](size_t i) { return PlaceOf(base, pairs[i]); };
        if (ticked.ticked) {
            if (!midiSound) return BuildBackingGroups(total, byTicked, records);
            return BuildMidiGroups(total, byTicked, records, tickPerTile, midi.tickDuration, nullptr, pairs.data(),
                                   base);
        }
        InTimeOrder check;
        if (midiSound) {
            NoteGroupList groups =
                BuildMidiGroups(total, byTicked, records, tickPerTile, midi.tickDuration, &check, pairs.data());
            if (check.rising()) return groups;
        } else {
            for (size_t i = 0; i < total; ++i) check.Next(byTicked(i));
            if (check.rising()) return BuildBackingGroups(total, byTicked, records);
        }
    }
    std::span<uint64_t> order = StableOrder(
        total,
        [&](uint64_t* pairs) {
            for (const auto& track : *midi.tracks) {
                if (!track.notes || track.notes->size() <= 9) continue;
                const NoteData* first = track.notes->run();
                const auto place = static_cast<uint64_t>(first - base);
                for (size_t i = 0; i < track.notes->size(); ++i)
                    *pairs++ = static_cast<uint64_t>(TimeKey(first[i].timeAppear)) << 32 | (place + i);
            }
        },
        runs);
    if (!midiSound) return BuildBackingGroups(total, byPairs(order), records);
    return BuildMidiGroups(total, byPairs(order), records, tickPerTile, midi.tickDuration, nullptr, order.data());
}

nlohmann::ordered_json ToJson(const NoteGroup& group) {
    nlohmann::ordered_json j;
    j["timeAppearGroup"] = JsonFloat(group.timeAppearGroup);
    j["mainNote"] = group.mainNote ? ToJson(*group.mainNote) : nlohmann::ordered_json();
    if (group.notes) {
        auto& notes = j["notes"] = nlohmann::ordered_json::array();
        for (const auto& note : *group.notes) notes.push_back(ToJson(*note));
    } else {
        j["notes"] = nullptr;
    }
    return j;
}

nlohmann::ordered_json ToJson(const NoteGroupList& groups) {
    auto j = nlohmann::ordered_json::array();
    for (const auto& group : groups) j.push_back(ToJson(*group));
    return j;
}

void WriteJson(JsonOut& out, const NoteGroup& group) {
    out.Raw("{\"timeAppearGroup\":");
    out.Float(group.timeAppearGroup);
    out.Raw(",\"mainNote\":");
    if (group.mainNote) {
        WriteJson(out, *group.mainNote);
    } else {
        out.Null();
    }
    out.Raw(",\"notes\":");
    if (group.notes) {
        out.Char('[');
        for (size_t i = 0; i < group.notes->size(); ++i) {
            if (i) out.Char(',');
            WriteJson(out, *(*group.notes)[i]);
        }
        out.Char(']');
    } else {
        out.Null();
    }
    out.Char('}');
}

void WriteJson(JsonOut& out, const NoteGroupList& groups) {
    out.Char('[');
    for (size_t i = 0; i < groups.size(); ++i) {
        if (i) out.Char(',');
        if (groups[i]) {
            WriteJson(out, *groups[i]);
        } else {
            out.Null();
        }
    }
    out.Char(']');
}
