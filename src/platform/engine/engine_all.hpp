#pragma once
// Everything of the engine core in one include.
#include "platform/engine/any.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/event.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/random.hpp"
#include "platform/engine/routine.hpp"
#include "platform/engine/scene.hpp"
#include "platform/engine/time.hpp"
