// The plain C++ program that the stack tests measure primos against: it reads an int from
// standard input with std::cin and writes it back. Nothing else.
#include <iostream>

int main() {
    int n = 0;
    std::cin >> n;
    std::cout << n << '\n';
}
