#pragma once

// moved to the model folder; kept so older includes still build
#include "game/model/LevelType.h"
