# Desktop integration files and the Debian package.
#
#   cmake --install BUILD --prefix PREFIX     installs the program, its data and
#                                             the desktop entry, metainfo, icons
#                                             and the project file's MIME type
#   cd BUILD && cpack -G DEB                  makes varnoti_VERSION_ARCH.deb
#
# The package is meant to be made from a Release build without sanitizers
# (scripts/package.sh does that).

include(GNUInstallDirs)

set(VARNOTI_APP_ID "com.quorval.varnoti")
set(_desk "${CMAKE_SOURCE_DIR}/data/desktop")

install(FILES "${_desk}/${VARNOTI_APP_ID}.desktop" DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES "${_desk}/${VARNOTI_APP_ID}.metainfo.xml" DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES "${_desk}/${VARNOTI_APP_ID}.svg" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES "${_desk}/application-x-varnoti-project.svg"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/mimetypes)
install(FILES "${_desk}/${VARNOTI_APP_ID}.mime.xml" DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME ${VARNOTI_APP_ID}.xml)

set(CPACK_PACKAGE_NAME "varnoti")
set(CPACK_PACKAGE_VENDOR "Quorval")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "image editor with a built-in screen-capture tool")
set(CPACK_PACKAGE_DESCRIPTION
    "Capture the screen or open a picture, annotate it with objects that stay editable (arrows, shapes, text frames, callouts, highlights, pictures), paint, apply effects, frames, a watermark and colour adjustments, resize, crop and rotate, then save the flat picture together with a project file that keeps every object editable.")
set(CPACK_PACKAGE_CONTACT "Varnoti developers <varnoti@quorval.com>")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR "DEB")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "graphics")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quorval.com/varnoti")
# The libraries the program links come from dpkg-shlibdeps; what Qt loads
# at run time is named here: the X11 platform, the TIFF and WebP readers and
# the SVG icon engine.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-image-formats-plugins, libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "breeze-icon-theme, fonts-wqy-microhei, hicolor-icon-theme, shared-mime-info, desktop-file-utils")
include(CPack)
