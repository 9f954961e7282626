// Platform layer: the sound mixer's silent stand-in, not for engine, game or launcher code.
//
// While no real output takes the mix (there is none, or the one there was went away), something
// must still consume it at the output's rate, so that the music and every sound end when they would
// have ended with an output. The stand-in is a thread of its own: each time a block of frames is due
// by the clock, it hands the block to a feed, which mixes it and throws it away. Nothing here waits
// for more than a block being fed, so the main thread may start and stop it at any time.
#pragma once
#include <cstdint>

// Called on the stand-in's thread with the frames of one block.
using PlatStandInFeed = void (*)(int32_t frames);

// The thread, idle; false when it could not be started.
bool plat_StandInBegin(PlatStandInFeed feed);
// From now on, a block each time one is due at rate frames a second, as an output would ask.
void plat_StandInRun(int32_t rate);
// No block after the one being fed, if any, until the next run. May be called with the feed's own
// lock held: the thread never holds its lock while it feeds.
void plat_StandInIdle();
// Ends the thread once the block being fed is done; never with the feed's lock held.
void plat_StandInEnd();
