// The cameras an import makes from a scene's saved viewports, told apart
// from the scene's own (those of its camera chunks).
#pragma once

#include <string>

class RefObject;

// A camera the plug-in never kept a record on (it keeps one on every
// camera of a camera chunk), named as the import names the cameras of
// saved views, "View N,Perspective" or "View N,Camera", or not named at all
// (the views of the flat list form).
bool IsViewCamera(const RefObject& object);

// N of a name "View N,Perspective" or "View N,Camera" (N of at most five
// digits, as the import's 16-bit view count gives); -1 for any other name.
int ViewNumberOf(const std::string& name);
