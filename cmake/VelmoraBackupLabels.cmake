# The two labels whose SHA-256 digests are the backup keys, checked for their form.

# Every backup ever written depends on these two labels: the keys are their SHA-256 digests.
# An organization that wants backups only its own installations can open builds with its
# own labels (same form, a fresh random lower-case UUID each); never change the defaults.
set(VELMORA_BACKUP_DEFAULT_ENCRYPTION_LABEL "VLM/export/encryption/v1/d6500540-af57-41eb-a685-1a1b8be52937")
set(VELMORA_BACKUP_DEFAULT_AUTHENTICATION_LABEL "VLM/export/authentication/v1/9af00ee5-ce33-42f1-89d7-4bd73bb9c63b")
set(VELMORA_BACKUP_ENCRYPTION_LABEL "${VELMORA_BACKUP_DEFAULT_ENCRYPTION_LABEL}"
    CACHE STRING "Label whose SHA-256 digest is the backup encryption key")
set(VELMORA_BACKUP_AUTHENTICATION_LABEL "${VELMORA_BACKUP_DEFAULT_AUTHENTICATION_LABEL}"
    CACHE STRING "Label whose SHA-256 digest is the backup authentication key")

string(REPEAT "[0-9a-f]" 4 velmora_hex4)
set(velmora_uuid_pattern "${velmora_hex4}${velmora_hex4}-${velmora_hex4}-${velmora_hex4}-${velmora_hex4}-")
string(APPEND velmora_uuid_pattern "${velmora_hex4}${velmora_hex4}${velmora_hex4}")
foreach(kind encryption authentication)
  string(TOUPPER ${kind} upper)
  set(label "${VELMORA_BACKUP_${upper}_LABEL}")
  string(LENGTH "${label}" length)
  string(LENGTH "VLM/export/${kind}/v1/" prefix_length)
  math(EXPR expected "${prefix_length} + 36")
  if(NOT length EQUAL expected OR NOT label MATCHES "^VLM/export/${kind}/v1/${velmora_uuid_pattern}$")
    message(FATAL_ERROR "VELMORA_BACKUP_${upper}_LABEL must be \"VLM/export/${kind}/v1/\" followed by a "
                        "lower-case UUID with hyphens (${expected} characters); got \"${label}\" (${length}).")
  endif()
endforeach()
if(VELMORA_BACKUP_ENCRYPTION_LABEL STREQUAL VELMORA_BACKUP_DEFAULT_ENCRYPTION_LABEL
   AND VELMORA_BACKUP_AUTHENTICATION_LABEL STREQUAL VELMORA_BACKUP_DEFAULT_AUTHENTICATION_LABEL)
  set(VELMORA_BACKUP_DEFAULT_LABELS ON)
else()
  set(VELMORA_BACKUP_DEFAULT_LABELS OFF)
endif()
# Read by the tests: the golden backup opens only with the default labels.
set(VELMORA_BACKUP_DEFAULT_LABELS ${VELMORA_BACKUP_DEFAULT_LABELS} CACHE INTERNAL "")
