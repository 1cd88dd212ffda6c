#pragma once
// The app in its window: the session's frames at real time, and the screenshot.
#include <string>

namespace khela {

class AppSession;
class Engine;
struct AppOptions;

// Runs the session in a window until it is over; saves the screenshot (if asked for)
// of the last frame. Returns the session's exit code, or non-zero when the window or
// the screenshot failed.
int RunInWindow(Engine& engine, AppSession& session, const AppOptions& options);

// Writes `image` as a PNG file atomically (a temporary file renamed into place).
bool SavePng(const class Image& image, const std::string& path, std::string& error);

}  // namespace khela
