/*
 * Tells a ComponentRegistry which component classes exist, with one add call for each class. The
 * calls are grouped by the source folder that holds the class's header, and each component header
 * included here has its matching call. A new component therefore needs both its include and its
 * add line in the group of its folder.
 */
#include "app/registration.hpp"

#include "core/ads_controller.hpp"
#include "core/animate_forward.hpp"
#include "core/button_events.hpp"
#include "core/camera_animator.hpp"
#include "core/change_material_texure.hpp"
#include "core/hud_look.hpp"
#include "core/night_look.hpp"
#include "core/night_mode_event.hpp"
#include "core/pointer.hpp"
#include "displays/change_light_color.hpp"
#include "displays/clock_controller.hpp"
#include "displays/date_controller.hpp"
#include "displays/digit_controller.hpp"
#include "displays/orologio_analogico.hpp"
#include "launcher/app_button_caption.hpp"
#include "launcher/app_launcher.hpp"
#include "launcher/app_selection.hpp"
#include "launcher/app_selector_backdrop.hpp"
#include "launcher/app_selector_title.hpp"
#include "launcher/close_app_selector.hpp"
#include "launcher/next_page.hpp"
#include "location/compass.hpp"
#include "location/drive_log.hpp"
#include "location/map_tile.hpp"
#include "location/map_zoom_in.hpp"
#include "location/map_zoom_out.hpp"
#include "location/reset_conta_kilometri.hpp"
#include "location/tachimetro.hpp"
#include "location/trip_meter.hpp"
#include "weather/my_meteo.hpp"
#include "widgets/auto_rotate.hpp"
#include "widgets/media_button.hpp"
#include "widgets/media_widget.hpp"
#include "widgets/rotate.hpp"
#include "widgets/widget_gear_engine.hpp"
#include "widgets/widget_panel.hpp"

namespace cruscotto {

// Fills the caller's registry in place and returns nothing. Each class is passed only as a
// template argument, with no instance or name beside it, so the full class definition has to come
// from the includes above. Code elsewhere relies on these classes being attached to scene objects:
// the benchmarks' DashboardWindow, for one, asks the AppGear object for its CameraAnimator.
void registerAllComponents(ComponentRegistry& r) {
    // core/
    r.add<CameraAnimator>();
    r.add<AnimateForward>();
    r.add<AdsController>();
    r.add<ButtonEvents>();
    r.add<NightModeEvent>();
    r.add<ChangeMaterialTexure>();
    r.add<Pointer>();
    r.add<NightLook>();
    r.add<HudLook>();
    // launcher/
    r.add<AppLauncher>();
    r.add<AppSelection>();
    r.add<NextPage>();
    r.add<CloseAppSelector>();
    r.add<AppSelectorBackdrop>();
    r.add<AppSelectorTitle>();
    r.add<AppButtonCaption>();
    // displays/
    r.add<DigitController>();
    r.add<ClockController>();
    r.add<DateController>();
    r.add<OrologioAnalogico>();
    // The lower-case first letter is part of the class's name, and C++ tells the two cases apart.
    r.add<changeLightColor>();
    // location/
    r.add<Tachimetro>();
    r.add<ResetContaKilometri>();
    r.add<Compass>();
    r.add<MapTile>();
    r.add<MapZoomIn>();
    r.add<MapZoomOut>();
    r.add<TripMeter>();
    r.add<DriveLog>();
    // widgets/
    r.add<WidgetGearEngine>();
    r.add<AutoRotate>();
    r.add<Rotate>();
    r.add<MediaWidget>();
    r.add<MediaButton>();
    r.add<WidgetPanel>();
    // weather/
    r.add<MY_METEO>();
}

}  // namespace cruscotto
