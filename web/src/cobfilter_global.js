// build/web/cobfilter.js: the module as a classic script, on window.cobfilter.
import cobfilter from './cobfilter.js';

window.cobfilter = cobfilter;
