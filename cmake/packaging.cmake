# Debian package of quib: `cpack -G DEB` in the build directory; in the
# Windows cross build, `cpack` makes a ZIP instead.
# Included from the top-level CMakeLists.txt after the install() rules, so
# the package holds exactly what `cmake --install` installs: bin/quib,
# bin/quibos2 and the manual page.

set(CPACK_PACKAGE_NAME "quib")
set(CPACK_PACKAGE_VENDOR "The quib developers")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "interpreter for a small, settled dialect of the AWK language")
set(CPACK_PACKAGE_DESCRIPTION
    "quib reads an AWK program, translates it in one pass into code for a\n\
small two-address machine and runs it over the records of its data files.\n\
The dialect has 16-bit integer operators, a 64 KB data heap\n\
and fixed limits on records and fields. Two editions are installed,\n\
quib and quibos2, which behave the same on this platform.")
set(CPACK_PACKAGE_CONTACT "The quib developers <quib-devel@lists.example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_NAME "quib")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION "interpreters")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# The Description field is the summary line followed by
# CPACK_PACKAGE_DESCRIPTION.

# The dependencies come from the binaries themselves where dpkg-shlibdeps
# is at hand (package dpkg-dev); otherwise the shared run-time libraries
# they link (the C library, and the C++ one unless it is linked in), at the
# versions of the oldest Debian release we build on.
find_program(QUIB_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(QUIB_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
elseif(QUIB_STATIC_CXX_RUNTIME)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34)")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34), libstdc++6 (>= 12)")
endif()

set(CPACK_GENERATOR "DEB")
if(WIN32)
  # The cross build's package: a ZIP for Windows users (cmake/windows_package.cmake).
  set(CPACK_GENERATOR "ZIP")
  set(CPACK_SYSTEM_NAME "windows-x86_64")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_PACKAGING_INSTALL_PREFIX "/")
endif()
set(CPACK_SOURCE_GENERATOR "TGZ")
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/;/build.*/;\\\\.deb$")

include(CPack)
