// The board's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "board_http.h"
#include "verifier.h"
#include "worker_pool.h"

namespace board {

struct BoardOptions {
  std::string dataFolder = "board-data";  // made when missing; holds the SQLite file
  std::string database;                   // empty: dataFolder/board.sqlite
  HttpConfig http;
  WorkerConfig work;
  VerifierConfig verify;      // runner and DATA default to the ones beside the board's binary
  int64_t fillBenchmark = 0;  // write this many made-up entries onto the board, then end
  bool help = false;
};

std::optional<BoardOptions> ParseBoardOptions(const std::vector<std::string>& args,
                                              std::string& error);
extern const char* const kBoardUsage;

}  // namespace board
