#include "helper-startup.h"

int main(int argc, char** argv) {
    return runParvelinHelper(argc, argv);
}
