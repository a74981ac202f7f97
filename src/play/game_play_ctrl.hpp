#pragma once
// The board controller of the "GamePlay" screen (being filled in).
#include "platform/engine/event.hpp"
#include "platform/engine/object.hpp"
#include "play/note_groups.hpp"

class GamePlayCtrl : public vk::Component {
public:
    static inline vk::Ref<GamePlayCtrl> instance;
    // Raised at each miss, after the board paused and began moving the camera.
    static inline vk::Event<> OnGameMissTile;
    // Raised once per play with the song's groups, before the start tile exists.
    static inline vk::Event<const NoteGroupList&> OnNoteParsed;

    float speedAddToLoop = 1.0f;  // 1.0 up to 3.0, 0.2 more per loop
};
