// Why a reader refused, or could not read, what it was given: one id from one
// list, with the number and the name it carries and the reason it rests on.
// The ids are stable names (reason_name gives them): what a report prints and
// a script matches. Their texts, in English and Japanese, are in texts/.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

enum class reason_id : uint16_t {
  none,
  chd_header_cut_off,
  chd_not_chd,
  chd_version_unsupported,
  chd_header_length,
  chd_hard_disk,
  chd_hunk_size,
  chd_logical_size,
  chd_map_outside,
  chd_metadata_outside,
  chd_needs_parent,
  chd_map_cut_off,
  chd_map_unreadable,
  chd_map_damaged,
  chd_map_too_long,
  chd_hunk_crc,
  chd_hunk_past_end,
  chd_metadata_damaged,
  chd_layout_unread,
  chd_track_list_damaged,
  chd_track_type_unknown,
  chd_track_list_misfit,
  chd_no_2048_sectors,
  chd_no_track_list,
  chd_no_data_track,
  chd_no_volume,
  chd_not_built_in,
  chd_hunk_damaged,
  chd_hunk_codec_not_built,
  chd_hunk_codec_unknown,
  compressed_data_damaged,
  codec_not_built,
  cannot_read,
  not_openable_as_file,
  out_of_memory,
  cue_track_missing,
  cue_track_refused,
  cue_track_not_a_file,
  cue_track_no_volume,
  name_absolute,
  name_leaves_folder,
  name_empty,
  name_missing,
  not_a_disc_image,
  file_unreadable,
  folder_unreadable,
  file_unopenable,
  image_unreadable,
  image_cut_off,
  image_ends_in_file,
  track_cut_short,
  track_no_subheader,
  track_form_2,
  track_no_sync,
  track_mode_unknown,
  data_file_unopenable,
  data_file_short,
  sector_size_unknown,
  track_past_file_end,
  track_too_short,
  track_no_volume,
  volume_past_track,
  track_later_session,
  first_track_not_lba_0,
  track_before_lba_0,
  track_empty,
  track_split,
  dvd_unsupported,
  data_scrambled,
  ecm_in_ecm,
  ecm_reloaded,
  ecm_no_volume,
  ecm_cut_short,
  ecm_damaged,
  ecm_bytes_after_end,
  ecm_unreadable,
  ecm_checksum,
  ccd_too_large,
  ccd_section_line,
  ccd_too_many_entries,
  ccd_no_section,
  ccd_entry_count,
  ccd_entry_number,
  ccd_no_data_track,
  ccd_no_img,
  cdi_no_start_mark,
  cdi_index_count,
  cdi_cd_text_count,
  cdi_cut_short,
  cdi_track_mode,
  cdi_sector_size,
  image_track_cut_short,
  cdi_outside_file,
  cdi_too_large,
  cdi_unreadable,
  cdi_session_count,
  cdi_track_count,
  cdi_track_in_descriptor,
  cdi_no_data_track,
  mds_cut_short,
  mds_too_large,
  mds_unreadable,
  mds_version_unsupported,
  mds_session_count,
  mds_sessions_past_end,
  mds_tracks_past_end,
  mds_no_data_track,
  mds_medium,
  mds_subchannel,
  mds_sector_size,
  mds_extra_block_past_end,
  mds_no_data_file_name,
  mds_file_block_past_end,
  mds_file_name_past_end,
  mds_data_file_missing,
  nrg_track_table_size,
  nrg_track_mode,
  nrg_sector_size,
  nrg_track_outside,
  nrg_track_partial_sector,
  nrg_footer_past_itself,
  nrg_no_end_chunk,
  nrg_chunk_past_footer,
  nrg_unreadable,
  nrg_chain_endless,
  nrg_no_data_track,
  image_end_cut_off,
  cue_track_short,
  sector_edc_failed,
  sector_repaired,
  archives_unsupported,
  archive_encrypted,
  archive_unreadable,
  archive_member_damaged,
  archive_member_short,
  archive_inside_archive,
  archive_no_disc,
  archive_several_discs,
  archive_no_such_disc,
  digests_not_built,
  chd_raw_sha1_differs,
  chd_sha1_differs,
  archive_chd_tracks,
  folder_has_no_tracks,
};

struct reason {
  reason_id id = reason_id::none;
  uint32_t number = 0;  // put in place of the text's number (a hunk, a version)
  std::string name;     // put in place of the text's name (a track file, a codec), as given
  reason_id cause = reason_id::none;  // what it rests on, told after it

  reason() = default;
  reason(reason_id what) : id(what) {}  // NOLINT(google-explicit-constructor): an id is a reason
  reason(reason_id what, uint32_t n) : id(what), number(n) {}
  reason(reason_id what, std::string text) : id(what), name(std::move(text)) {}

  // The same reason resting on cause.
  reason because(reason_id why) const {
    reason r = *this;
    r.cause = why;
    return r;
  }
  bool empty() const { return id == reason_id::none; }
};

// Sets *why to r and returns false: how a reader gives up.
inline bool fail_with(reason* why, reason r) {
  *why = std::move(r);
  return false;
}
