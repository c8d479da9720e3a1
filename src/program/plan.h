// The plan of a command-line run: each source after playlists are expanded,
// what it is and the folder its pictures go to, checked before anything is
// written.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "disc/containers/archive.h"
#include "disc/source/disc_source.h"
#include "program/command_line.h"

struct planned_source {
  std::string shown;  // as given, or joined to its playlist's folder
  std::filesystem::path path;
  source_kind kind;
  std::string folder;  // where its pictures go, as printed
  // For a playlist's line: "PLAYLIST:NUMBER" and the line as written, which
  // name it when it leads nowhere (kind missing); empty for a SOURCE.
  std::string listed;
  std::string line;
  // One disc of an archive that holds several, and the archive as shown;
  // unset for a source opened whole.
  std::optional<archive_disc> inside;
  std::string archive;
  // The archive's listing from planning, when the source is or lies in one
  // that holds a disc: opening it lists it no more.
  std::shared_ptr<const archive_listing> listing;
};

// The sources of options in order, each with its folder; an archive holding
// several discs is planned as each of them. False with a usage
// error's line in *why when a SOURCE given is missing, a playlist cannot be
// read, two subfolder names clash, a folder for pictures lies in a source
// folder or a picture would be written over a source file. A playlist's line
// that leads nowhere stays in the plan, missing.
bool plan_sources(const cli_options& options, std::vector<planned_source>* plan, std::string* why);
