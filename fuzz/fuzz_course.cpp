// Reads arbitrary bytes as a course file: counting, then loading every course with mapping.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/files.h"
#include "engine/core/memory.h"
#include "engine/data/course.h"
#include "fuzz/fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Inputs over 64 KiB are ignored.
  if (size > (1u << 16)) return 0;
  static std::string path;
  // Memory and the temporary path are set up on the first input only and kept for the process.
  if (path.empty()) {
    wre_MemoryInit();
    path = FuzzTempFolder("course") + "/course.dat";
  }
  // With no current folder, any path built by prefixing it is the temporary path unchanged.
  wre_FolderSet(nullptr);
  FuzzWriteFile(path, data, size);

  int32_t count = 0;
  if (CourseCount(path.c_str(), &count) != 0) return 0;
  // n <= count also tries one index past the last course, and no more than 8 loads run per input.
  for (int32_t n = 0; n <= count && n < 8; ++n) {
    Course* course = nullptr;
    CourseLoad(path.c_str(), n, &course, -1000.0f, 1000.0f, 0.0f, 0.0f, -500.0f, 500.0f, 1, 3, -4);
    CourseListFree(&course);
  }
  return 0;
}
