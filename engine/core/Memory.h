#pragma once

namespace figura::engine {

/// Gives freed heap back to the system. Pictures and level data come and go in large blocks at every level
/// change, and the allocator otherwise keeps what they freed, so a session's resident size climbs towards
/// its worst level mix. A few milliseconds: call it only where a frame may take them.
void ReturnFreedMemory();

} // namespace figura::engine
