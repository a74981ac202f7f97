#include "play/note_groups.hpp"

#include <algorithm>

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
    std::stable_sort(notes.begin(), notes.end(),
                     [](const auto& a, const auto& b) { return a->timeAppear < b->timeAppear; });
}

NoteGroupList GroupMidiNotes(const NoteList& sortedNotes, int tickPerTile, float tickDuration) {
    tickPerTile = TickPerTileOrDefault(tickPerTile);
    const float window = tickDuration * static_cast<float>(tickPerTile) * 0.8f;

    // Gathering: sorted input makes each chord a run from the first remaining note.
    NoteGroupList gathered;
    size_t next = 0;
    while (next < sortedNotes.size()) {
        const float t0 = sortedNotes[next]->timeAppear;
        auto group = std::make_shared<NoteGroup>(true);
        auto main = NoteData::GetNoteNormal(tickPerTile, tickDuration);
        float earliest = t0;
        // The first note always joins, so a window that is negative or NaN cannot stall the loop.
        bool first = true;
        while (next < sortedNotes.size() && (first || sortedNotes[next]->IsSameTimeAppear(t0, window))) {
            first = false;
            const auto& note = sortedNotes[next++];
            group->notes->push_back(note);
            if (main->timeAppear < 0.0f || main->timeAppear > note->timeAppear)
                main->timeAppear = note->timeAppear;
            earliest = std::min(earliest, note->timeAppear);
        }
        group->mainNote = std::move(main);
        group->timeAppearGroup = earliest;
        gathered.push_back(std::move(group));
    }

    // Lengths: each tile reaches to the next group; the last keeps one step.
    for (size_t i = 0; i + 1 < gathered.size(); ++i) {
        NoteData& main = *gathered[i]->mainNote;
        main.duration = gathered[i + 1]->mainNote->timeAppear - main.timeAppear;
        main.totalTick = RoundHalfEvenToInt(main.duration / tickDuration);
    }

    // Silent twins, built into a new list so a long song stays linear.
    const int shortLimit = tickPerTile / 2;
    NoteGroupList groups;
    groups.reserve(gathered.size() * 2);
    for (size_t i = 0; i < gathered.size(); ++i) {
        const auto& group = gathered[i];
        groups.push_back(group);
        if (i + 1 == gathered.size()) break;
        const bool hasShort = std::any_of(group->notes->begin(), group->notes->end(),
                                          [&](const auto& note) { return note->totalTick <= shortLimit; });
        if (hasShort) groups.push_back(NoteGroup::CloneSilence(group->mainNote));
    }
    return groups;
}

NoteGroupList GroupBackingTrackNotes(const NoteList& sortedNotes) {
    NoteGroupList groups;
    groups.reserve(sortedNotes.size());
    for (const auto& note : sortedNotes) {
        auto group = std::make_shared<NoteGroup>(false);
        group->mainNote = note;
        groups.push_back(std::move(group));
    }
    return groups;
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
