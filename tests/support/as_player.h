// Running a piece of a test as the player would: in a child process, as an ordinary user (nobody,
// when the tests run as root, so that the rights on files and folders apply), with what it says on
// standard error caught.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>

constexpr uid_t kNobody = 65534;

struct ChildResult {
  int status = -1;     // the child's exit status; -1 when it did not exit
  std::string errors;  // what it wrote on standard error
};

// Runs body in a child process and waits for it.
ChildResult InChildCapturingErrors(const std::function<int()>& body);
// In a child: gives up root for nobody, so the rights on files apply. False when it could not.
bool DropToNobody();
// Hands a file to the user the child runs as (nobody under root, else the user already).
bool GiveToPlayer(const char* path);
// Lines of text.
size_t Lines(const std::string& text);
