// What the test process holds, for the checks that the library gives back
// what it took: its threads, and its open handles (Linux: descriptors).
#pragma once

namespace testprocess {

int ThreadCount();
int HandleCount();

}  // namespace testprocess
