// khela-publish: makes the publisher's update key and signs update packages, where the
// publisher keeps the secret key (see publish.h).
#include <iostream>

#include "publish.h"

int main(int argc, char** argv) {
  return khela::publish::Run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
