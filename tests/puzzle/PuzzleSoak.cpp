// The puzzle soak: many seeded games of the real puzzle scene, each move followed by a check that
// the grid's model matches the cubes on the board (see PuzzlePlay.h).
//   puzzle_soak [GAMES] [MOVES] [FIRST_SEED]   (defaults: 200 games of 20 moves from seed 1)
// Prints one line per faulty game (every game with PUZZLE_SOAK_VERBOSE set) and a summary; exits 1
// when any game went wrong.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "PuzzlePlay.h"
#include "platform/core/Log.h"

int main(int argc, char** argv) {
    const int games = argc > 1 ? std::atoi(argv[1]) : 200;
    const int moves = argc > 2 ? std::atoi(argv[2]) : 20;
    const uint32_t first = argc > 3 ? static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10)) : 1;
    if (games < 1 || moves < 1) {
        std::fprintf(stderr, "usage: puzzle_soak [GAMES >= 1] [MOVES >= 1] [FIRST_SEED]\n");
        return 2;
    }
    // The puzzle logs every removed cube; only warnings and errors are worth reading here.
    rs::Log::SetSink([](rs::LogLevel level, std::string_view m) {
        if (level != rs::LogLevel::Info) std::fprintf(stderr, "%.*s\n", static_cast<int>(m.size()), m.data());
    });
    int faulty = 0, played = 0, chains = 0;
    for (int g = 0; g < games; ++g) {
        const rs::testing::PuzzleGame game = rs::testing::PlayPuzzleGame(rs::testing::SoakLevel(g), first + g, moves);
        played += game.movesPlayed;
        chains += game.chains;
        if (std::getenv("PUZZLE_SOAK_VERBOSE"))
            std::printf("level %d seed %u: %d moves, score %d, %d chains\n", game.level, game.seed, game.movesPlayed,
                        game.score, game.chains);
        if (!game.fault.empty()) {
            ++faulty;
            std::printf("puzzle: level %d, seed %u: %s\n", game.level, game.seed, game.fault.c_str());
        }
    }
    std::printf("puzzle: %d games of %d moves from seed %u: %d moves played, %d chains, %d games where the "
                "grid's record left the board\n",
                games, moves, first, played, chains, faulty);
    return faulty == 0 ? 0 : 1;
}
