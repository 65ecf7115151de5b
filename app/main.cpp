#include <cstdio>

int main() {
    std::puts("tolvane: the app shell is not built yet; there is no launch sequence to run.");
    return 0;
}
