// Runs a command beside a private PostgreSQL server for the console's end-to-end tests: the server of the
// tests' fixture (a unix socket only), a fresh database on it, and the command with QAV_TEST_PG_SOCKET and
// QAV_TEST_PG_DATABASE in its environment. The server stops when the command ends; its exit code is ours.
// When the command fails, the server's log follows its output: what the server saw of the stations (errors,
// locks waited for) goes with the server's folder.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "support/PgServer.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: qav-test-with-pg COMMAND [ARGUMENTS...]\n";
        return 2;
    }
    std::string socket, database;
    try {
        auto& server = qavtest::PgServer::Shared();
        socket = server.socketFolder().string();
        database = server.NewDatabase();
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    const pid_t child = fork();
    if (child < 0) return 1;
    if (child == 0) {
        setenv("QAV_TEST_PG_SOCKET", socket.c_str(), 1);
        setenv("QAV_TEST_PG_DATABASE", database.c_str(), 1);
        setenv("QAV_TEST_PG_USER", qavtest::PgServer::kUser, 1);
        execvp(argv[1], argv + 1);
        std::cerr << "cannot run " << argv[1] << "\n";
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    if (code != 0) {
        std::ifstream log(std::filesystem::path(socket).parent_path() / "server.log");
        std::cerr << "--- the test server's log\n";
        for (std::string line; std::getline(log, line);) std::cerr << line << "\n";
    }
    return code;
}
