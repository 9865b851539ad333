// cobtool's man page, in roff, made from the commands' descriptors like
// every help text; nothing of the machine that builds it goes in.
#pragma once

#include <string>

// The whole page of cobtool(1), version being cobtool's.
std::string ManPage(const std::string& version);
