// A scripted stand-in for the engine program, laid out in a test bundle as the real one is in
// vxm_10's. VXM_FAKE_ENGINE holds its script, words separated by spaces:
//   status=N   exit with N (after the other words)      signal=N  raise signal N
//   sleep=S    sleep S seconds first                    faces=N   store N as the face count
//   invert     rewrite the file with every byte inverted
//   log=PATH   append one line to PATH per run
#include <signal.h>
#include <sys/shm.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/program/vxm_shared_header.h"

int main(int argc, char** argv) {
    if (argc != 2) return 110;
    const char* script = std::getenv("VXM_FAKE_ENGINE");
    std::istringstream words(script ? script : "");
    void* at = shmat(std::atoi(argv[1]), nullptr, 0);
    if (at == reinterpret_cast<void*>(-1)) return 111;
    auto* header = static_cast<vxm::VXMSharedHeader*>(at);
    int status = 0;
    for (std::string word; words >> word;) {
        const std::string value = word.substr(word.find('=') + 1);
        if (word.rfind("status=", 0) == 0) {
            status = std::atoi(value.c_str());
        } else if (word.rfind("signal=", 0) == 0) {
            raise(std::atoi(value.c_str()));
        } else if (word.rfind("sleep=", 0) == 0) {
            sleep(static_cast<unsigned>(std::atoi(value.c_str())));
        } else if (word.rfind("faces=", 0) == 0) {
            header->faceCount = std::atoi(value.c_str());
        } else if (word == "invert") {
            std::vector<char> bytes(static_cast<size_t>(header->bytesPerLine) * static_cast<size_t>(header->height));
            std::ifstream(header->path, std::ios::binary)
                .read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            for (char& b : bytes) b = static_cast<char>(~b);
            std::ofstream(header->path, std::ios::binary | std::ios::trunc)
                .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        } else if (word.rfind("log=", 0) == 0) {
            std::ofstream(value, std::ios::app) << "run\n";
        }
    }
    shmdt(at);
    return status;
}
