/*
 * Exports the Qt presentation's name, probe and make function under one unmangled symbol.
 */
#include "presentation/qt/qt_module.h"

#include "presentation/qt/qt_option.h"

extern "C" __attribute__((visibility("default"))) const platform::PresentationOption tarvelin_qt_presentation{
    "Qt", platform::qt::canRunQt, platform::qt::makeQtPresentation};
