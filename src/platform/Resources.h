#pragma once
// Where the program's resources are (editions, protocol settings, images, sounds): one search
// that every reader uses. In order: the directory given on the command line (setDirectory),
// $TROVU_RESOURCES, "resources" next to the program or up to four folders above it (a build
// tree), "../share/trovu/resources" beside the program's folder (an installed tree), and the
// data folder of the install prefix the build was configured with. A directory named on the
// command line or in the environment is taken alone; a searched one counts when it holds
// "editions.json". Main thread only.
#include <QString>

namespace Resources {

inline constexpr char kEnvironmentVariable[] = "TROVU_RESOURCES";
inline constexpr char kMarkerFile[] = "editions.json";

// The command line's choice (empty: search again).
void setDirectory(const QString& directory);
// The resources directory, absolute and clean; empty when none was found.
[[nodiscard]] QString directory();
// How directory() was found: "command line", "environment", "next to the program",
// "install prefix", or "not found".
[[nodiscard]] QString origin();
// directory()/relative, or empty when there is no resources directory.
[[nodiscard]] QString filePath(const QString& relative);
// The directories searched, in order (for the log when nothing is found).
[[nodiscard]] QStringList candidates();

}  // namespace Resources
