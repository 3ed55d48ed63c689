// Stand-ins for the controller data functions that other subsystems call
// before the real one is built. Each keeps the interface of the real one,
// declared in its module's header, and gives its neutral answer. Every such
// service is built now; this file keeps the place for the next one.
