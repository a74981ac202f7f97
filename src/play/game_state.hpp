#pragma once
// States of one play. End exists for the values' sake; the board never enters it.
enum class GameState { Init = 0, Ready = 1, Playing = 2, Pause = 3, End = 4 };
