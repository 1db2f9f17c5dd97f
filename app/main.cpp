#include <cstdio>

int main(int argc, char** argv)
{
    std::puts("vantor: the game is being assembled");
    return 0;
}
