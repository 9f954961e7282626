// The race music of the build's own data tree (data/cdaudio, written by the sample_data target,
// which every test target that writes whole trees depends on). Trees written by tests copy these
// tracks rather than compose minutes of music again in every test process.
#pragma once

inline constexpr const char* kSampleRaceTracks = VH_SAMPLE_RACE_TRACKS;
