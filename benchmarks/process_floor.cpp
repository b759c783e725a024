// The floor of a command-line tool's start: a C++ program without Qt that
// writes one line.
#include <iostream>

int main() {
    std::cout << "Stampa\n";
    return 0;
}
