#pragma once

namespace figura::engine {

/// Pictures come and go in large blocks at every level change. By default glibc serves them from a heap
/// it keeps after they are freed, and raises its threshold for mapping blocks of their own after each free,
/// so a session's resident size climbs towards its worst level mix. Call once, before the first picture
/// loads: from then on large blocks map their own pages and hand them back when freed.
void UseReturnableLargeBlocks();

} // namespace figura::engine
