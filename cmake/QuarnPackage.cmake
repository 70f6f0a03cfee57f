# The Debian package, built by CPack (scripts/package): the installed layout under /usr, its library
# dependencies found by dpkg-shlibdeps, and the files Debian policy asks of every package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quarn)
set(CPACK_PACKAGE_VENDOR "Quarn")
set(CPACK_PACKAGE_CONTACT "Quarn developers <developers@quarn.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "soft-phone for a prepaid voice service")
set(CPACK_PACKAGE_DESCRIPTION "Quarn signs in to a prepaid voice account, registers over SIP and places\nand receives calls on up to six lines, with hold, transfer, conference,\nauto answer and do-not-disturb. It keeps a call log and an address book,\nshows the account balance and dials sip:, sips: and tel: links.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Loaded at run time, so no library link names them: the window system plugins (X11; Wayland is
# recommended, for a native client in a Wayland session), the secret store and
# the sound server.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring, pulseaudio | pipewire-pulse, qt6-wayland, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quarn.invalid/")

# Debian asks for a copyright file and a compressed changelog in the package's doc folder.
set(quarn_doc ${CMAKE_BINARY_DIR}/package-doc)
file(MAKE_DIRECTORY ${quarn_doc})
file(READ ${PROJECT_SOURCE_DIR}/LICENSE quarn_license)
file(WRITE ${quarn_doc}/copyright
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: quarn\n\n"
  "Files: *\n"
  "Copyright: 2026 Quarn developers\n"
  "License: GPL-3+\n"
  " On Debian systems the full text of the GNU General Public License version 3\n"
  " can be found in /usr/share/common-licenses/GPL-3.\n")
string(TIMESTAMP quarn_changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${quarn_doc}/changelog
  "quarn (${PROJECT_VERSION}) stable; urgency=medium\n\n"
  "  * Release ${PROJECT_VERSION}.\n\n"
  " -- ${CPACK_PACKAGE_CONTACT}  ${quarn_changelog_date}\n")
add_custom_command(OUTPUT ${quarn_doc}/changelog.gz
  COMMAND gzip -9nkf ${quarn_doc}/changelog
  DEPENDS ${quarn_doc}/changelog)
add_custom_target(quarn_package_doc ALL DEPENDS ${quarn_doc}/changelog.gz)
install(FILES ${quarn_doc}/copyright ${quarn_doc}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quarn)

include(CPack)
