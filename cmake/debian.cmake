# The Debian packages (make package): CPack's DEB generator over what
# `cmake --install` puts in place in the games layout, in two packages: the
# game (skyrend, its install component "game") and its sounds and menus
# (skyrend-data, component "data"), which are the same on every
# architecture. The runtime libraries the game depends on are read from the
# program by dpkg-shlibdeps, so the list follows what is really linked; only
# espeak-ng's voices, which the library opens at run time, and the data
# package of the same version are named by hand.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME skyrend)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game data)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_GAME_PACKAGE_NAME skyrend)
set(CPACK_DEBIAN_DATA_PACKAGE_NAME skyrend-data)
set(CPACK_DEBIAN_DATA_PACKAGE_ARCHITECTURE all)
set(SKYREND_MAINTAINER "Skyrend developers <skyrend@users.noreply.github.com>"
    CACHE STRING "the Maintainer of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${SKYREND_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_GAME_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "skyrend-data (= ${PROJECT_VERSION}), espeak-ng-data")
set(CPACK_DEBIAN_GAME_PACKAGE_SUGGESTS speech-dispatcher)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Folders the package makes are 0755 whatever the packager's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Each package's description begins with its own one-line summary (CPack
# would put one shared summary, CPACK_PACKAGE_DESCRIPTION_SUMMARY, before
# both, so that is left unset).
set(CPACK_DEBIAN_GAME_DESCRIPTION "audio-only arcade game: shoot down descending ships by ear
Skyrend is an arcade game made to be played entirely by ear; the screen
stays black. Each enemy ship is its own engine hum, to the left or right
and louder the lower it comes. Walk along the ground with the arrow keys,
charge the laser with the left Control key and fire straight up by
letting go.

Menus, a story told between stages, status reports and the summary of
each game are spoken, by the desktop's speech-dispatcher when it runs (as
with the Orca screen reader) or by espeak-ng inside the game.")
set(CPACK_DEBIAN_DATA_DESCRIPTION "sounds and menus of the audio-only arcade game Skyrend
The engine hums, shots, explosions, music and menu files that the game
Skyrend plays; they are the same on every architecture.")
include(CPack)
