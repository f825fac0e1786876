// zqmap: renders vector-tile maps with the ZQ_Common_MapR library.
#include <iostream>
#include <string>
#include <vector>

#include "Commands.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return zqmap::Commands::Run(args, std::cout, std::cerr);
}
