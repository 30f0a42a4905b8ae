#pragma once
// The only files the show reads, and where the publisher keeps the slide
// sets it puts live. They are fixed: nothing moves them.
//
//   /etc/orvela_version                 the marker: its first line is the badge
//   /opt/marvio/                        the data folder: time.cfg, 1.jpg, 2.jpg, ...
//   /opt/marvio -> marvio.releases/R    where the publisher made it a link
//   /opt/marvio.releases/R/             one published slide set

inline constexpr const char* kVersionFile = "/etc/orvela_version";
inline constexpr const char* kDataDirectory = "/opt/marvio/";
inline constexpr const char* kIntervalFileName = "time.cfg";
inline constexpr const char* kIntervalFile = "/opt/marvio/time.cfg";

// The data folder's parent, its name there, and the releases folder beside it.
inline constexpr const char* kDataParent = "/opt";
inline constexpr const char* kDataFolderName = "marvio";
inline constexpr const char* kReleasesFolderName = "marvio.releases";

// What the show says when the marker file is absent, before it ends.
inline constexpr const char* kRefusalMessage = "Необходима ОС Orvela Linux!";
