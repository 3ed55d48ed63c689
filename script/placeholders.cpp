// Stand-ins for the scripting services that the base services and the
// executor call. Each keeps the interface of the real one, declared in its
// module's header, and gives its neutral answer. Every scripting service is
// built now; this file keeps the place for the next one.
