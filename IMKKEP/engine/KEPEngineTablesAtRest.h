// The engine's tables while the keys pause.
#pragma once

namespace imkkep {

// Takes the mapped pages of the engine's read-only tables (the dictionaries' records, the
// pinyin tables) out of the server: a burst of typing leaves megabytes of them mapped, held for
// nothing once the keys pause, and the next key maps again only what it reads. The pages stay
// in the page cache. Call on the engine's thread (the server's loop).
void KEPReleaseEngineTables();

}  // namespace imkkep
