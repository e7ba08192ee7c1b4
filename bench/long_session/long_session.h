#pragma once

// The two processes of the long-session benchmark besides the benchmark
// itself: the window process, which runs the program for a number of rounds
// and writes down its memory, and the demo server it talks to.

namespace kivo::longsession {

// "<self> --window <rounds> <profile folder> <result file> <round,round,...>"
int windowMain(int argc, char* argv[]);
// "<self> --serve": the demo world until standard input closes.
int serverMain(int argc, char* argv[]);

} // namespace kivo::longsession
