// The HTML report in a real browser: headless Chromium loads the page from the disk, and the
// document it renders holds every table, every table row and every SVG picture of the page,
// with no console message; a screenshot of the page is taken too.  Skipped where Chromium is
// not installed (`LUMIVANE_BROWSER_TESTS=1 scripts/setup` installs it).

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/report_command.h"
#include "files/temp_directory.h"

namespace lumivane {
namespace {

std::string FindChromium() {
  if (const char* given = std::getenv("LUMIVANE_CHROMIUM"); given && *given) return given;
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    for (const char* name : {"chromium", "chromium-browser"})
      if (::access((dir + "/" + name).c_str(), X_OK) == 0) return dir + "/" + name;
  return "";
}

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

struct Browser {
  int status = -1;
  std::string out;
};

// Runs Chromium headless on the page with a profile of its own, its messages to `log`.
Browser RunChromium(const std::string& chromium, const TempDirectory& dir,
                    const std::string& profile, const std::vector<std::string>& arguments,
                    const std::string& log) {
  std::string command = "timeout 120 " + Quoted(chromium) +
                        " --headless --disable-gpu --no-first-run --disable-background-networking"
                        " --disable-component-update --disable-sync --enable-logging=stderr"
                        " --user-data-dir=" +
                        Quoted(dir / profile);
  // Chromium's sandbox refuses to run as root.
  if (::geteuid() == 0) command += " --no-sandbox";
  for (const std::string& argument : arguments) command += " " + Quoted(argument);
  command += " 2>" + Quoted(log);
  Browser browser;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return browser;
  char buffer[65536];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    browser.out.append(buffer, n);
  const int status = ::pclose(pipe);
  browser.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return browser;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(HtmlReportInABrowser, RendersEveryTableAndPicture) {
  const std::string chromium = FindChromium();
  if (chromium.empty())
    GTEST_SKIP() << "chromium is not installed: run LUMIVANE_BROWSER_TESTS=1 scripts/setup";
  const char* source = std::getenv("LUMIVANE_SOURCE_DIR");
  const std::filesystem::path sample =
      std::filesystem::path(source && *source ? source : ".") / "examples" / "cooke-triplet.lens";

  TempDirectory dir;
  const std::string page = dir / "report.html";
  std::ostringstream ignored, errors;
  ASSERT_EQ(RunReportCommand({"--html", page, sample.string()}, ignored, errors), 0)
      << errors.str();
  const std::string written = ReadText(page);

  const Browser dom =
      RunChromium(chromium, dir, "profile-dom", {"--dump-dom", "file://" + page}, dir / "dom.log");
  ASSERT_EQ(dom.status, 0) << ReadText(dir / "dom.log");
  // The rendered document: all of the page, nothing the parser had to move or drop.
  EXPECT_NE(dom.out.find("</html>"), std::string::npos);
  // A table for each of the 39 parts, and the summary above each of the two wavefront grids,
  // each of the four Zernike tables, each of the two encircled energy tables and each of the
  // two through-focus tables.
  EXPECT_EQ(Count(dom.out, "<table"), 49u);
  EXPECT_EQ(Count(dom.out, "<table"), Count(written, "<table"));
  EXPECT_EQ(Count(dom.out, "<tr"), Count(written, "<tr"));
  EXPECT_EQ(Count(dom.out, "<td"), Count(written, "<td"));
  EXPECT_EQ(Count(dom.out, "<svg"), 39u);
  EXPECT_EQ(Count(dom.out, "<svg"), Count(written, "<svg"));
  EXPECT_EQ(Count(dom.out, "<figure"), 39u);
  EXPECT_EQ(Count(dom.out, "parsererror"), 0u);
  for (const char* id : {"system",
                         "ynu",
                         "image",
                         "cardinal",
                         "stops",
                         "vignetting",
                         "seidel",
                         "lsa",
                         "fans-tangential",
                         "fans-sagittal",
                         "astigmatism",
                         "distortion",
                         "spots-d-axis",
                         "spots-F-full",
                         "wavefront-axis",
                         "psf-full",
                         "zernike-fringe-axis",
                         "zernike-noll-full",
                         "mtf-axis",
                         "mtf-full",
                         "encircled-axis",
                         "encircled-full",
                         "throughfocus-axis",
                         "throughfocus-full"})
    EXPECT_NE(dom.out.find("id=\"" + std::string(id) + "\""), std::string::npos) << id;
  // Chromium reports page errors (a script, a resource it could not load) as CONSOLE lines.
  EXPECT_EQ(Count(ReadText(dir / "dom.log"), ":CONSOLE("), 0u) << ReadText(dir / "dom.log");

  const std::string shot = dir / "report.png";
  const Browser screenshot = RunChromium(
      chromium, dir, "profile-shot",
      {"--screenshot=" + shot, "--window-size=1200,3000", "file://" + page}, dir / "shot.log");
  ASSERT_EQ(screenshot.status, 0) << ReadText(dir / "shot.log");
  const std::string png = ReadText(shot);
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  // The page is drawn: a blank 1200 x 3000 screenshot compresses to a few kilobytes.
  EXPECT_GT(png.size(), 100000u);
  if (const char* keep = std::getenv("LUMIVANE_KEEP_SCREENSHOT"); keep && *keep)
    std::filesystem::copy_file(shot, keep, std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
}  // namespace lumivane
