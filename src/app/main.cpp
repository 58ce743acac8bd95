// qav-console: the main console of the suite; starts up, logs into an account set and shows the dashboard.
#include <iostream>

int main() {
    std::cout << "QAV console " << QAV_VERSION << "\n";
    return 0;
}
